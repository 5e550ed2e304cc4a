#pragma once
// Helpers of the archiver tests: archives built entry by entry (so a test can make the
// damaged and hostile archives no archiver would write), and commands run as lines.
#include <string>
#include <vector>

#include "unlha/entry_meta.h"

namespace ostrivane::unlha::test {

struct CStoredEntry {
  CEntryMeta meta;
  std::string data;  // a file's contents, stored as they are (-lh0-)
};

// The bytes of an archive holding the entries, with level-2 headers and an end mark.
std::string StoredArchive(const std::vector<CStoredEntry>& entries);

CStoredEntry FileEntry(const std::string& path, const std::string& data, int64_t mtime = 1700000000);
CStoredEntry FolderEntry(const std::string& path);
CStoredEntry LinkEntry(const std::string& path, const std::string& target);

struct CRunResult {
  int code = 0;
  std::string out;
};
// Runs one command line through the library's command runner.
CRunResult RunLine(const std::string& line);

// The full path of an installed program (found on PATH), or "" when it is not installed.
std::string FindProgram(const std::string& name);

// Double quotes around a path, as the program writes names into its command lines.
std::string Quoted(const std::string& path);

}  // namespace ostrivane::unlha::test
