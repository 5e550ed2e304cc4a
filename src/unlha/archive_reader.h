#pragma once
// Reads an LZH archive of any header level and method. The library below (lhasa) takes
// each header apart and decodes each entry's data; this reader walks the archive
// itself, from one header to the next by the sizes it has checked, so a damaged or
// truncated archive is refused instead of being read past, and sizes of 4 GiB and more
// (which that library does not know) are honoured.
#include <cstdint>
#include <functional>
#include <string>

#include "unlha/archiver_error.h"
#include "unlha/entry_meta.h"

namespace ostrivane::unlha {

struct CArchiveEntry {
  CEntryMeta m_meta;  // the name decoded to UTF-8 where it was stored in another form
  std::string m_strMethod;
  uint64_t m_nPacked = 0;
  uint64_t m_nOriginal = 0;
  uint16_t m_nCrc = 0;
  int m_nLevel = 0;
  uint64_t m_nHeaderOffset = 0;
  uint64_t m_nDataOffset = 0;
};

// Receives decoded data; false stops the reading (the receiver has set the error).
using FDataSink = std::function<bool(const uint8_t* data, size_t size)>;

class CArchiveReader {
 public:
  CArchiveReader() = default;
  ~CArchiveReader();
  CArchiveReader(const CArchiveReader&) = delete;
  CArchiveReader& operator=(const CArchiveReader&) = delete;

  // Opens an archive that must be a regular file.
  bool Open(const std::string& path, CArchiverError& error);
  // The next entry: false at the end of the archive, or with error set on a failure.
  bool Next(CArchiveEntry& entry, CArchiverError& error);
  // Decodes the data of the entry Next returned last and checks its length and CRC.
  bool ReadData(const FDataSink& sink, CArchiverError& error);
  int Fd() const { return m_nFd; }
  // Damaged data can make a decoder go on long after its input has run out; this much
  // output past that point is allowed before the entry counts as broken.
  void SetTailLimit(uint64_t bytes) { m_nTailLimit = bytes; }
  const std::string& Path() const { return m_strPath; }

 private:
  bool ReadHeader(CArchiveEntry& entry, CArchiverError& error);

  int m_nFd = -1;
  std::string m_strPath;
  uint64_t m_nFileSize = 0;
  uint64_t m_nNextHeader = 0;
  bool m_bFirst = true;
  uint64_t m_nTailLimit = uint64_t{32} << 20;
  CArchiveEntry m_current;
};

}  // namespace ostrivane::unlha
