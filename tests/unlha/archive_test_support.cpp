/*
 * Builds small archives in memory from hand-made entries and runs archiver command lines
 * in-process for the tests. The entry makers fill in the metadata, and StoredArchive turns a list
 * of them into bytes that a test can then damage.
 */
#include "unlha/archive_test_support.h"

#include <sys/stat.h>

#include "support/run_program.h"
#include "unlha/commands.h"
#include "unlha/crc16.h"
#include "unlha/lzh_header.h"

namespace ostrivane::unlha::test {

// Entries are written in the order given, and a repeated or odd path is not checked here. If a
// header cannot be encoded, the whole result is an empty string.
std::string StoredArchive(const std::vector<CStoredEntry>& entries) {
  std::string archive;
  for (const CStoredEntry& entry : entries) {
    CHeaderSizes sizes;
    // Links take the folder method too: they carry no data, and their target travels in the
    // metadata.
    sizes.m_strMethod = entry.meta.m_kind == EEntryKind::kFile ? kMethodStored : kMethodFolder;
    sizes.m_nPacked = sizes.m_nOriginal = entry.data.size();
    sizes.m_nCrc = UpdateCrc16(0, entry.data.data(), entry.data.size());
    std::string header;
    CArchiverError error;
    if (!EncodeHeader(entry.meta, sizes, header, error)) return std::string();
    archive += header + entry.data;
  }
  // A zero byte where the next header would start ends the archive.
  archive.push_back('\0');
  return archive;
}

CStoredEntry FileEntry(const std::string& path, const std::string& data, int64_t mtime) {
  CStoredEntry entry;
  entry.meta.m_strPath = path;
  entry.meta.m_nMode = S_IFREG | 0644;
  entry.meta.m_writeTime.m_nSec = entry.meta.m_accessTime.m_nSec = mtime;
  entry.data = data;
  return entry;
}

// Kind and mode both have to change, because FileEntry leaves those of a regular file.
CStoredEntry FolderEntry(const std::string& path) {
  CStoredEntry entry = FileEntry(path, "");
  entry.meta.m_kind = EEntryKind::kFolder;
  entry.meta.m_nMode = S_IFDIR | 0755;
  return entry;
}

CStoredEntry LinkEntry(const std::string& path, const std::string& target) {
  CStoredEntry entry = FileEntry(path, "");
  entry.meta.m_kind = EEntryKind::kLink;
  entry.meta.m_nMode = S_IFLNK | 0777;
  entry.meta.m_strLinkTarget = target;
  return entry;
}

CRunResult RunLine(const std::string& line) {
  CRunResult result;
  result.code = RunCommandLine(line, result.out);
  return result;
}

// The name goes into the shell command unquoted, so it must be a plain program name.
std::string FindProgram(const std::string& name) {
  const auto found = ostrivane::test::RunProgram("/bin/sh", {"-c", "command -v " + name});
  std::string path = found.status == 0 ? found.out : std::string();
  while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.pop_back();
  return path;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace ostrivane::unlha::test
