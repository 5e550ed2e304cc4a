/*
 * Builds an archive in a temporary file beside the target and renames it into place at the end.
 * Entries pass through Append, which collects them in m_strBuffer and moves m_nOffset on, so
 * positions are known before Flush has written anything. A file's sizes and CRC are known only
 * after its data, so AddFile writes a provisional header, then the data, then the header again in
 * the same place. Create comes first and Commit last; once a call has failed, the object is only
 * fit to be destroyed.
 */
#include "unlha/archive_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/file_io.h"
#include "unlha/crc16.h"
#include "unlha/lzh_header.h"
#include "unlha/process_umask.h"

namespace ostrivane::unlha {
namespace {

constexpr size_t kFlushSize = 1 << 20;
constexpr size_t kReadSize = 1 << 18;
// Files from half the narrow limit on get the 64-bit size extension, which leaves room
// for a file that grows while it is packed.
constexpr uint64_t kWideFrom = kNarrowSizeLimit / 2;

// Gives "." for "a.lzh", "/" for "/a.lzh" and "/x" for "/x/a.lzh".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Reads up to size bytes, going on after short reads; -1 with errno on failure.
ssize_t ReadSome(int fd, void* buf, size_t size) {
  // A count below size means the end of the file, so callers take 0 as the end. An error after
  // some bytes still gives -1, and those bytes are dropped.
  size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, static_cast<char*>(buf) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

CArchiveWriter::CArchiveWriter(const CLh5Tuning& tuning) : m_encoder(tuning) {}

// An open m_nFd marks an archive that is not committed; Commit sets it to -1.
CArchiveWriter::~CArchiveWriter() {
  if (m_nFd >= 0) {
    close(m_nFd);
    unlink(m_strTempPath.c_str());
  }
}

bool CArchiveWriter::Create(const std::string& path, CArchiverError& error) {
  m_strPath = path;
  // rename works only within one file system, hence the target's own folder. mkostemp replaces the
  // X's in place, so m_strTempPath then holds the real name.
  m_strTempPath = FolderOf(path) + "/.osvlha-XXXXXX";
  m_nFd = mkostemp(m_strTempPath.data(), O_CLOEXEC);
  if (m_nFd < 0) return error.SetSystem(UNLHA_ERROR_WRITE, "cannot create the archive " + path, errno);
  // As a new file of the user's would be, not private as a temporary file starts.
  fchmod(m_nFd, 0666 & ~ProcessUmask());
  // A buffer one byte short of kFlushSize can still take a full read without growing.
  m_strBuffer.reserve(kFlushSize + kReadSize);
  return true;
}

bool CArchiveWriter::WriteError(int errnoValue, CArchiverError& error) {
  return error.SetSystem(UNLHA_ERROR_WRITE, "cannot write the archive " + m_strPath, errnoValue);
}

bool CArchiveWriter::Flush(CArchiverError& error) {
  if (m_strBuffer.empty()) return true;
  int failure = 0;
  const bool written = WriteFully(m_nFd, m_strBuffer, &failure);
  m_strBuffer.clear();
  return written || WriteError(failure, error);
}

bool CArchiveWriter::Append(const void* data, size_t size, CArchiverError& error) {
  m_strBuffer.append(static_cast<const char*>(data), size);
  m_nOffset += size;
  return m_strBuffer.size() < kFlushSize || Flush(error);
}

// The new header must be exactly as long as the one it replaces, since the entry's data follows
// directly.
bool CArchiveWriter::RewriteHeader(uint64_t at, const std::string& header, CArchiverError& error) {
  // The first header may still be in the buffer, and a later flush would write it over the new
  // one. pwrite leaves the file position at the end, where the next flush goes on.
  if (!Flush(error)) return false;
  if (pwrite(m_nFd, header.data(), header.size(), static_cast<off_t>(at)) != static_cast<ssize_t>(header.size()))
    return WriteError(errno, error);
  return true;
}

bool CArchiveWriter::AddHeaderOnly(const CEntryMeta& meta, CArchiverError& error) {
  std::string header;
  CHeaderSizes sizes;
  sizes.m_strMethod = kMethodFolder;
  return EncodeHeader(meta, sizes, header, error) && Append(header.data(), header.size(), error);
}

// Adds to original and crc, so both must start at zero.
bool CArchiveWriter::Compress(int fd, uint64_t& original, uint16_t& crc, CArchiverError& error) {
  std::vector<uint8_t> input(kReadSize);
  m_encoder.Reset();
  for (;;) {
    const ssize_t n = ReadSome(fd, input.data(), input.size());
    if (n < 0) return error.SetSystem(UNLHA_ERROR_READ, "cannot read a file to pack", errno);
    if (n == 0) break;
    crc = UpdateCrc16(crc, input.data(), static_cast<size_t>(n));
    original += static_cast<uint64_t>(n);
    m_encoder.Write(input.data(), static_cast<size_t>(n));
    std::string& out = m_encoder.Output();
    if (out.size() >= kReadSize) {
      if (!Append(out.data(), out.size(), error)) return false;
      out.clear();
    }
  }
  m_encoder.Finish();
  std::string& out = m_encoder.Output();
  const bool ok = Append(out.data(), out.size(), error);
  out.clear();
  return ok;
}

// Copies the file from offset from as it is; the CRC and size are taken again, since
// the file is read a second time.
bool CArchiveWriter::Store(int fd, off_t from, uint64_t& original, uint16_t& crc, CArchiverError& error) {
  if (lseek(fd, from, SEEK_SET) < 0) return error.SetSystem(UNLHA_ERROR_READ, "cannot read a file to pack", errno);
  std::vector<uint8_t> input(kReadSize);
  original = 0;
  crc = 0;
  for (;;) {
    const ssize_t n = ReadSome(fd, input.data(), input.size());
    if (n < 0) return error.SetSystem(UNLHA_ERROR_READ, "cannot read a file to pack", errno);
    if (n == 0) return true;
    crc = UpdateCrc16(crc, input.data(), static_cast<size_t>(n));
    original += static_cast<uint64_t>(n);
    if (!Append(input.data(), static_cast<size_t>(n), error)) return false;
  }
}

bool CArchiveWriter::AddFile(const CEntryMeta& meta, int fd, uint64_t sizeHint, CArchiverError& error) {
  CHeaderSizes sizes;
  sizes.m_strMethod = kMethodLh5;
  // Decided once, from the size seen beforehand: changing it after the data would change the
  // header's length.
  sizes.m_bWide = sizeHint >= kWideFrom;
  std::string header;
  if (!EncodeHeader(meta, sizes, header, error)) return false;
  const uint64_t headerAt = m_nOffset;
  if (!Append(header.data(), header.size(), error)) return false;
  const uint64_t dataAt = m_nOffset;
  // Compress leaves fd at its end, so the start is kept for a second read by Store.
  const off_t readFrom = lseek(fd, 0, SEEK_CUR);
  if (!Compress(fd, sizes.m_nOriginal, sizes.m_nCrc, error)) return false;
  sizes.m_nPacked = m_nOffset - dataAt;
  // An empty file is always stored, since no packed size is below 0; so is one of 100 bytes that
  // packs to 100.
  if (sizes.m_nPacked >= sizes.m_nOriginal) {
    // Compression did not pay: the data goes in as it is, over what was written.
    if (!Flush(error)) return false;
    // Truncating does not move the file position; without the seek the stored data would land
    // after a gap.
    if (ftruncate(m_nFd, static_cast<off_t>(dataAt)) != 0 || lseek(m_nFd, static_cast<off_t>(dataAt), SEEK_SET) < 0)
      return WriteError(errno, error);
    m_nOffset = dataAt;
    sizes.m_strMethod = kMethodStored;
    if (!Store(fd, readFrom < 0 ? 0 : readFrom, sizes.m_nOriginal, sizes.m_nCrc, error)) return false;
    sizes.m_nPacked = sizes.m_nOriginal;
  }
  // The packed size is never above the original here, so this one check covers both fields.
  if (!sizes.m_bWide && sizes.m_nOriginal >= kNarrowSizeLimit)
    return error.Set(UNLHA_ERROR_READ, "a file grew past 4 GiB while it was packed: " + meta.m_strPath);
  std::string final;
  if (!EncodeHeader(meta, sizes, final, error)) return false;
  return RewriteHeader(headerAt, final, error);
}

bool CArchiveWriter::AddRaw(int fd, uint64_t offset, uint64_t length, CArchiverError& error) {
  std::vector<char> buffer(kReadSize);
  while (length > 0) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(length, buffer.size()));
    const ssize_t n = pread(fd, buffer.data(), want, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 means the old archive ended before length bytes were copied; that sets no errno,
    // so EIO stands for it.
    if (n <= 0) return error.SetSystem(UNLHA_ERROR_BROKEN_ARCHIVE, "cannot read the old archive", n < 0 ? errno : EIO);
    if (!Append(buffer.data(), static_cast<size_t>(n), error)) return false;
    offset += static_cast<uint64_t>(n);
    length -= static_cast<uint64_t>(n);
  }
  return true;
}

bool CArchiveWriter::Commit(CArchiverError& error) {
  // A zero byte where the next header would begin ends an LZH archive.
  const char endMark = 0;
  if (!Append(&endMark, 1, error) || !Flush(error)) return false;
  if (close(m_nFd) != 0) {
    // Keeps the destructor from closing the same descriptor number again.
    m_nFd = -1;
    unlink(m_strTempPath.c_str());
    return WriteError(errno, error);
  }
  m_nFd = -1;
  // Replaces an existing archive in one step; until here it has not been touched.
  if (rename(m_strTempPath.c_str(), m_strPath.c_str()) != 0) {
    const int failure = errno;
    unlink(m_strTempPath.c_str());
    return WriteError(failure, error);
  }
  return true;
}

}  // namespace ostrivane::unlha
