#pragma once
// The five counters of one pass over a copy item, in their fixed order.
#include <cstdint>

namespace ostrivane {

struct CCopyCount {
  int32_t m_nCreatedFolders = 0;
  int32_t m_nCopiedFiles = 0;
  int32_t m_nOverwrittenFiles = 0;  // a subset of the copied files
  int32_t m_nDeletedFiles = 0;
  int32_t m_nDeletedFolders = 0;

  CCopyCount& operator+=(const CCopyCount& other) {
    m_nCreatedFolders += other.m_nCreatedFolders;
    m_nCopiedFiles += other.m_nCopiedFiles;
    m_nOverwrittenFiles += other.m_nOverwrittenFiles;
    m_nDeletedFiles += other.m_nDeletedFiles;
    m_nDeletedFolders += other.m_nDeletedFolders;
    return *this;
  }
  bool operator==(const CCopyCount&) const = default;
};

}  // namespace ostrivane
