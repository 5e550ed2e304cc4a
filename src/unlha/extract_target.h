#pragma once
// The folder an archive is unpacked into. Every entry is made through handles of the
// folders above it, opened one name at a time without following links, so an entry
// can reach nothing outside the folder: not by "..", not by an absolute name, and not
// through a link (one from the archive or one that was there before). Folders get their
// permission bits and times after everything inside them is in place.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "unlha/archive_reader.h"
#include "unlha/archiver_error.h"
#include "unlha/entry_meta.h"

namespace ostrivane::unlha {

// The parts of a stored path, or false when it is empty, absolute or climbs with "..".
bool SplitEntryPath(const std::string& path, std::vector<std::string>& parts);

class CExtractTarget {
 public:
  CExtractTarget() = default;
  ~CExtractTarget();
  CExtractTarget(const CExtractTarget&) = delete;
  CExtractTarget& operator=(const CExtractTarget&) = delete;

  // Opens the folder, making it (and missing parents) when it is not there.
  bool Open(const std::string& folder, CArchiverError& error);
  // Makes the entry at path (relative to the folder) from the reader's current entry.
  bool Extract(const std::string& path, const CEntryMeta& meta, CArchiveReader& reader, CArchiverError& error);
  // Gives the folders of the archive their permission bits and times, deepest first.
  bool Finish(CArchiverError& error);

 private:
  struct CFolderMeta {
    std::vector<std::string> parts;
    CEntryMeta meta;
  };

  // A handle of the folder that holds parts' last name, made as needed.
  bool OpenParent(const std::vector<std::string>& parts, int& fd, CArchiverError& error);
  bool OpenFolder(const std::vector<std::string>& parts, size_t count, bool create, int& fd,
                  CArchiverError& error);
  bool RefuseFolder(int parent, const std::string& name, const std::string& path, CArchiverError& error);
  std::string TemporaryName();
  bool MakeBeside(int parent, const std::string& name, const std::string& path,
                  const std::function<bool(const std::string&)>& make, std::string& made, CArchiverError& error);
  bool PlaceOver(int parent, const std::string& made, const std::string& name, const std::string& path,
                 CArchiverError& error);
  int CreateFile(int parent, const std::string& name, const std::string& path, uint32_t mode, std::string& made,
                 CArchiverError& error);
  bool WriteFile(int parent, const std::string& name, const std::string& path, const CEntryMeta& meta,
                 CArchiveReader& reader, CArchiverError& error);
  bool MakeLink(int parent, const std::string& name, const std::string& path, const CEntryMeta& meta,
                CArchiverError& error);
  void ForgetCachedParent();

  int m_nRoot = -1;
  std::string m_strRoot;
  bool m_bRestoreOwner = false;
  uint32_t m_nOwnUid = 0;
  uint32_t m_nOwnGid = 0;
  uint32_t m_nUmask = 022;
  // The folder of the last entry stays open: archives list a folder's files together.
  std::vector<std::string> m_arrCachedParts;
  int m_nCachedFd = -1;
  std::vector<CFolderMeta> m_arrFolders;
  uint32_t m_nTemporary = 0;  // the last temporary name's number
};

}  // namespace ostrivane::unlha
