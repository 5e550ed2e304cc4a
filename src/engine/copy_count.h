#pragma once
// The five counters of one pass over a copy item, in their fixed order, and beside them
// what did not go as asked: entries that failed (a copy, a folder's creation, a deletion
// answered "skip and go on") and entries the scan passed over because no copy tool can
// copy them (FIFOs, sockets, devices). The five count only what succeeded.
#include <cstdint>

namespace ostrivane {

struct CCopyCount {
  int32_t m_nCreatedFolders = 0;
  int32_t m_nCopiedFiles = 0;
  int32_t m_nOverwrittenFiles = 0;  // a subset of the copied files
  int32_t m_nDeletedFiles = 0;
  int32_t m_nDeletedFolders = 0;
  int32_t m_nFailed = 0;
  int32_t m_nSkipped = 0;

  CCopyCount& operator+=(const CCopyCount& other) {
    m_nCreatedFolders += other.m_nCreatedFolders;
    m_nCopiedFiles += other.m_nCopiedFiles;
    m_nOverwrittenFiles += other.m_nOverwrittenFiles;
    m_nDeletedFiles += other.m_nDeletedFiles;
    m_nDeletedFolders += other.m_nDeletedFolders;
    m_nFailed += other.m_nFailed;
    m_nSkipped += other.m_nSkipped;
    return *this;
  }
  bool operator==(const CCopyCount&) const = default;
};

}  // namespace ostrivane
