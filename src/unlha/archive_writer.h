#pragma once
// Writes an LZH archive: level-2 headers, each file -lh5- compressed, or stored (-lh0-)
// when compression does not pay. The archive is written under a temporary name beside
// its place and put there only when every entry made it, so a failed pack leaves no
// half archive behind and an archive that was there stays as it was.
#include <cstdint>
#include <string>

#include "unlha/archiver_error.h"
#include "unlha/entry_meta.h"
#include "unlha/lh5_encoder.h"

namespace ostrivane::unlha {

class CArchiveWriter {
 public:
  explicit CArchiveWriter(const CLh5Tuning& tuning = CLh5Tuning());
  ~CArchiveWriter();  // an archive not committed is removed
  CArchiveWriter(const CArchiveWriter&) = delete;
  CArchiveWriter& operator=(const CArchiveWriter&) = delete;

  bool Create(const std::string& path, CArchiverError& error);
  // A folder or a link: a header alone.
  bool AddHeaderOnly(const CEntryMeta& meta, CArchiverError& error);
  // A file, read from fd to its end; sizeHint is its size when it was looked at.
  bool AddFile(const CEntryMeta& meta, int fd, uint64_t sizeHint, CArchiverError& error);
  // Copies length bytes of another archive (a whole entry, header and data) unchanged.
  bool AddRaw(int fd, uint64_t offset, uint64_t length, CArchiverError& error);
  bool Commit(CArchiverError& error);
  const std::string& TemporaryPath() const { return m_strTempPath; }

 private:
  bool Append(const void* data, size_t size, CArchiverError& error);
  bool Flush(CArchiverError& error);
  bool Compress(int fd, uint64_t& original, uint16_t& crc, CArchiverError& error);
  bool Store(int fd, off_t from, uint64_t& original, uint16_t& crc, CArchiverError& error);
  bool RewriteHeader(uint64_t at, const std::string& header, CArchiverError& error);
  bool WriteError(int errnoValue, CArchiverError& error);

  std::string m_strPath;
  std::string m_strTempPath;
  int m_nFd = -1;
  uint64_t m_nOffset = 0;  // of the next byte, buffered ones included
  std::string m_strBuffer;
  CLh5Encoder m_encoder;
};

}  // namespace ostrivane::unlha
