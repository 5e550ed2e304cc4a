#pragma once
// Reads an LZH archive of any header level and method. The library below (lhasa) takes
// each header apart and decodes each entry's data; this reader walks the archive
// itself, from one header to the next by the sizes it has checked, so a damaged or
// truncated archive is refused instead of being read past, and sizes of 4 GiB and more
// (which that library does not know) are honoured.
#include <cstdint>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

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

// Reads the archive in large blocks and hands out the small pieces headers and decoders
// ask for: most entries of a backup are small, and one read brings in several.
class CReadCache {
 public:
  void Attach(int fd) { m_nFd = fd; }
  // Up to size bytes at offset (0 at the end of the file); -1 on a failed read.
  ssize_t Read(uint64_t offset, void* buf, size_t size);

 private:
  ssize_t Pread(uint64_t offset, void* buf, size_t size) const;

  int m_nFd = -1;
  std::vector<uint8_t> m_arrBuffer = std::vector<uint8_t>(1 << 18);
  uint64_t m_nStart = 0;
  size_t m_nFilled = 0;
};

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
  CReadCache m_cache;
  // Kept from entry to entry: allocating it for each small file costs more than its
  // decoding.
  std::vector<uint8_t> m_arrOutput;
};

}  // namespace ostrivane::unlha
