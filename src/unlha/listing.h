#pragma once
// The text of the list command: one line per entry (sizes, ratio, method, CRC, time,
// name; a link with its target) and a line of totals.
#include <cstdint>
#include <string>

#include "unlha/archive_reader.h"

namespace ostrivane::unlha {

class CListing {
 public:
  void Add(const CArchiveEntry& entry, std::string& out);
  void Finish(std::string& out) const;

 private:
  size_t m_nCount = 0;
  uint64_t m_nOriginal = 0;
  uint64_t m_nPacked = 0;
};

}  // namespace ostrivane::unlha
