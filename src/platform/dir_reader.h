#pragma once
// Reads one folder with one directory stream and a stat of each entry relative to it
// (no per-entry full-path work). Links are reported as links and never followed.
#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace ostrivane {

enum class EEntryKind { kFile, kFolder, kLink, kOther };

struct CDirEntry {
  std::string name;
  EEntryKind kind = EEntryKind::kOther;
  uint64_t size = 0;
  // File times: 100 ns since 1601-01-01 UTC. The creation time is the birth time when
  // the file system keeps one, else 0.
  uint64_t createTime = 0;
  uint64_t writeTime = 0;
  uint64_t accessTime = 0;
  uint32_t mode = 0;  // permission bits
  // Which file it is: the program knows its own folders and files by these.
  uint64_t device = 0;
  uint64_t inode = 0;
};

class CDirReader {
 public:
  CDirReader() = default;
  ~CDirReader();
  CDirReader(const CDirReader&) = delete;
  CDirReader& operator=(const CDirReader&) = delete;

  // Opens the folder, trying again every stepMs until more than totalMs have passed
  // (through the clock seam); false with error set when it stays unreadable. A path
  // that is a link is not followed (it is not a folder to read) unless followLink is
  // set: a folder the user chose as a root may well be a link to another disk.
  [[nodiscard]] bool Open(const std::string& path, IClock& clock, uint32_t totalMs, uint32_t stepMs,
                          int* error = nullptr, bool followLink = false);
  // The next entry other than "." and ".."; false at the end or on a read error
  // (Failed() then tells). An entry that vanished before its stat is passed over.
  bool Next(CDirEntry& entry);
  bool Failed() const { return m_nError != 0; }
  int Error() const { return m_nError; }
  void Close();

 private:
  void* m_pDir = nullptr;  // DIR*
  int m_nError = 0;
};

}  // namespace ostrivane
