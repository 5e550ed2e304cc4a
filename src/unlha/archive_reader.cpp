/*
 * Walks through an LZH archive entry by entry: Open checks the file, Next reads the header at a
 * running offset, and ReadData decodes the contents of the entry that Next last delivered. Headers
 * and data are parsed by lhasa, fed from CFileRange objects that each keep their own position over
 * one shared CReadCache. Next computes the following header's offset from the sizes in the current
 * one, so a caller may leave out ReadData. What ParseHeaderExtras finds in the raw header takes
 * precedence for names, sizes and times.
 */
#include "unlha/archive_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/encoding.h"
#include "unlha/crc16.h"
#include "unlha/lzh_header.h"
#include "unlha/name_codec.h"

extern "C" {
#include <lha_decoder.h>
#include <lha_file_header.h>
#include <lha_input_stream.h>
#include <lha_reader.h>
}

namespace ostrivane::unlha {
namespace {

// A stretch of the archive, read through the reader's cache, so every reader of it (the
// header reader, a decoder) sees exactly the bytes it was given, wherever another
// one stands.
struct CFileRange {
  CReadCache* cache;
  // pos does not pass end; ReadRange and SkipRange depend on this when they subtract the two
  // without a check.
  uint64_t pos;
  uint64_t end;
  bool exhausted = false;  // a read found nothing left
};

// Returns the number of bytes copied, 0 at the end of the range and -1 on a read error, which
// leaves the position unmoved. It loops because the cache may deliver less than asked for.
int ReadRange(void* handle, void* buf, size_t size) {
  auto* range = static_cast<CFileRange*>(handle);
  const size_t want = static_cast<size_t>(std::min<uint64_t>(size, range->end - range->pos));
  size_t done = 0;
  while (done < want) {
    const ssize_t n = range->cache->Read(range->pos + done, static_cast<char*>(buf) + done, want - done);
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  range->pos += done;
  // A short read does not count as exhausted; the mark is set by a request that gets nothing at
  // all. ReadData uses it to tell when the decoder is running past its input.
  if (done == 0 && size > 0) range->exhausted = true;
  return static_cast<int>(done);
}

int SkipRange(void* handle, size_t bytes) {
  auto* range = static_cast<CFileRange*>(handle);
  // A skip beyond the range fails and leaves the position where it was.
  if (bytes > range->end - range->pos) return 0;
  range->pos += bytes;
  return 1;
}

// Nothing to release: the range is a local of ReadHeader, and the file belongs to CArchiveReader.
void CloseRange(void*) {}

const LHAInputStreamType kRangeStream = {ReadRange, SkipRange, CloseRange};

size_t DecoderInput(void* buf, size_t size, void* handle) {
  const int n = ReadRange(handle, buf, size);
  // The decoder's callback returns an unsigned count, so a read error is passed on as the end of
  // input.
  return n < 0 ? 0 : static_cast<size_t>(n);
}

// Frees both lhasa objects on each way out of ReadHeader, the reader first because it was created
// on the stream.
struct CLhasaHeader {
  LHAInputStream* stream = nullptr;
  LHAReader* reader = nullptr;
  ~CLhasaHeader() {
    if (reader) lha_reader_free(reader);
    if (stream) lha_input_stream_free(stream);
  }
};

std::string OrEmpty(const char* text) { return text ? std::string(text) : std::string(); }

// Gives an empty string when the conversion fails.
std::string Utf16Name(const std::string& utf16) {
  std::string utf8;
  if (!Utf16LeToUtf8(utf16, utf8)) return std::string();
  std::replace(utf8.begin(), utf8.end(), '\\', '/');
  return utf8;
}

// The entry's name (and a link's target) from the stored bytes: the name extensions of
// a level-1 or level-2 header where it has them (lhasa would take a CP932 trail byte
// for a separator or spoil a link's target), else the names lhasa took out of it.
void DecodeNames(const LHAFileHeader& header, const CHeaderExtras& extras, CEntryMeta& meta) {
  const uint8_t os = header.os_type;
  const bool isLink = header.symlink_target != nullptr;
  std::string path;
  // UTF-16 names win over the other forms. A folder "a" and a file "b.txt" are joined to
  // "a/b.txt".
  if (!extras.m_strUtf16FileName.empty() || !extras.m_strUtf16DirName.empty()) {
    path = Utf16Name(extras.m_strUtf16DirName);
    if (!path.empty() && path.back() != '/') path += '/';
    path += Utf16Name(extras.m_strUtf16FileName);
  } else {
    std::string folder = OrEmpty(header.path);
    if (extras.m_bWalked && extras.m_bHasDirName) {
      folder = extras.m_strDirName;
      // The folder extension separates its parts with the byte 0xFF, which has to become a slash
      // before the text is decoded.
      std::replace(folder.begin(), folder.end(), '\xFF', '/');
    }
    std::string name = extras.m_bWalked && extras.m_bHasFileName ? extras.m_strFileName : OrEmpty(header.filename);
    // lhasa hands over a link's name and target separately, while the stored name extensions hold
    // them joined by a bar. Joining lhasa's fields the same way lets both forms be decoded and
    // split by the same code: "a" and "b" become "a|b", then path "a" and target "b".
    const bool linkSplit = isLink && !(extras.m_bWalked && (extras.m_bHasFileName || extras.m_bHasDirName));
    if (linkSplit) name += '|' + OrEmpty(header.symlink_target);
    path = DecodeStoredName(folder + name, extras.m_nCodePage, os);
  }
  if (isLink) {
    const size_t bar = path.find('|');
    meta.m_kind = EEntryKind::kLink;
    // Without a bar the target is empty, and substr(0, npos) below keeps the whole path.
    meta.m_strLinkTarget = bar == std::string::npos ? std::string() : path.substr(bar + 1);
    path = path.substr(0, bar);
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  meta.m_strPath = path;
}

// Needs m_strMethod to be set already, as the method tells folders from files. DecodeNames may
// then turn either kind into a link.
void TakeMeta(const LHAFileHeader& header, const CHeaderExtras& extras, CArchiveEntry& entry) {
  CEntryMeta& meta = entry.m_meta;
  meta = CEntryMeta();
  meta.m_kind = entry.m_strMethod == kMethodFolder ? EEntryKind::kFolder : EEntryKind::kFile;
  DecodeNames(header, extras, meta);
  if (LHA_FILE_HAVE_EXTRA(&header, LHA_FILE_UNIX_PERMS)) meta.m_nMode = header.unix_perms;
  if (LHA_FILE_HAVE_EXTRA(&header, LHA_FILE_UNIX_UID_GID)) {
    meta.m_bHasOwner = true;
    meta.m_nUid = header.unix_uid;
    meta.m_nGid = header.unix_gid;
  }
  // The header's own time serves for both until the file time extension replaces it. A write time
  // of 0 there counts as absent, and an access time of 0 falls back to the write time.
  meta.m_writeTime.m_nSec = header.timestamp;
  meta.m_accessTime = meta.m_writeTime;
  if (extras.m_bHasFileTimes && extras.m_nWriteFileTime != 0) {
    meta.m_writeTime = FromFileTime(extras.m_nWriteFileTime);
    meta.m_accessTime = extras.m_nAccessFileTime ? FromFileTime(extras.m_nAccessFileTime) : meta.m_writeTime;
  }
}

}  // namespace

// Serves requests from one buffered stretch of the file. On a miss, a request at least as large as
// the buffer goes straight to the file, and a smaller one refills the buffer from its offset. A
// hit may return less than asked: with bytes 0 to 999 buffered, 50 bytes at offset 990 give 10.
ssize_t CReadCache::Read(uint64_t offset, void* buf, size_t size) {
  if (offset < m_nStart || offset >= m_nStart + m_nFilled) {
    if (size >= m_arrBuffer.size()) return Pread(offset, buf, size);
    const ssize_t n = Pread(offset, m_arrBuffer.data(), m_arrBuffer.size());
    if (n < 0) return -1;
    m_nStart = offset;
    m_nFilled = static_cast<size_t>(n);
    if (n == 0) return 0;
  }
  const size_t n = std::min<uint64_t>(size, m_nStart + m_nFilled - offset);
  std::memcpy(buf, m_arrBuffer.data() + (offset - m_nStart), n);
  return static_cast<ssize_t>(n);
}

ssize_t CReadCache::Pread(uint64_t offset, void* buf, size_t size) const {
  for (;;) {
    const ssize_t n = pread(m_nFd, buf, size, static_cast<off_t>(offset));
    // A read interrupted by a signal is repeated; other errors go back to the caller with errno
    // set.
    if (n >= 0 || errno != EINTR) return n;
  }
}

CArchiveReader::~CArchiveReader() {
  if (m_nFd >= 0) close(m_nFd);
}

// When a check after open() fails, the descriptor stays in m_nFd and the destructor closes it.
bool CArchiveReader::Open(const std::string& path, CArchiverError& error) {
  m_strPath = path;
  m_nFd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (m_nFd < 0) return error.SetSystem(UNLHA_ERROR_NOT_ARCHIVE, "cannot open the archive " + path, errno);
  struct stat st {};
  // A directory can be opened for reading too, so the type is checked as well.
  if (fstat(m_nFd, &st) != 0 || !S_ISREG(st.st_mode))
    return error.Set(UNLHA_ERROR_NOT_ARCHIVE, "not an archive file: " + path);
  m_nFileSize = static_cast<uint64_t>(st.st_size);
  m_cache.Attach(m_nFd);
  return true;
}

// False means either the end of the archive or a failure; of the two, only a failure sets error.
bool CArchiveReader::Next(CArchiveEntry& entry, CArchiverError& error) {
  // An archive may stop without an end mark, so reaching the end of the file is an error only when
  // no entry has been read.
  if (m_nNextHeader >= m_nFileSize) {
    if (m_bFirst) return error.Set(UNLHA_ERROR_NOT_ARCHIVE, "an empty file is no archive: " + m_strPath);
    return false;
  }
  uint8_t first = 0;
  if (m_cache.Read(m_nNextHeader, &first, 1) != 1)
    return error.SetSystem(UNLHA_ERROR_BROKEN_ARCHIVE, "cannot read the archive " + m_strPath, errno);
  if (first == 0) return false;  // the end mark
  if (!ReadHeader(entry, error)) return false;
  m_bFirst = false;
  m_current = entry;
  // ReadHeader has checked that this sum lies within the file, so it cannot overflow.
  m_nNextHeader = entry.m_nDataOffset + entry.m_nPacked;
  return true;
}

bool CArchiveReader::ReadHeader(CArchiveEntry& entry, CArchiverError& error) {
  // Before the first good entry a bad header means that the file is no archive; after it, that the
  // archive is damaged.
  const int failure = m_bFirst ? UNLHA_ERROR_NOT_ARCHIVE : UNLHA_ERROR_BROKEN_ARCHIVE;
  const std::string where = m_strPath + " at offset " + std::to_string(m_nNextHeader);
  CFileRange range{&m_cache, m_nNextHeader, m_nFileSize};
  CLhasaHeader lhasa;
  // Each header gets a new stream and reader starting at its own offset, so lhasa does not have to
  // step over the previous entry's data.
  lhasa.stream = lha_input_stream_new(&kRangeStream, &range);
  if (lhasa.stream) lhasa.reader = lha_reader_new(lhasa.stream);
  if (!lhasa.reader) return error.Set(UNLHA_ERROR_MEMORY, "out of memory reading " + m_strPath);
  const LHAFileHeader* header = lha_reader_next_file(lhasa.reader);
  if (!header || !header->raw_data || header->raw_data_len == 0)
    return error.Set(failure, "no valid header in " + where);
  const CHeaderExtras extras = ParseHeaderExtras(header->raw_data, header->raw_data_len);
  const uint16_t storedCrc =
      LHA_FILE_HAVE_EXTRA(header, LHA_FILE_COMMON_CRC) ? header->common_crc : extras.m_nStoredHeaderCrc;
  if (extras.m_bHasHeaderCrc && storedCrc != extras.m_nComputedHeaderCrc)
    return error.Set(UNLHA_ERROR_BROKEN_ARCHIVE, "header CRC mismatch in " + where);
  entry = CArchiveEntry();
  // The length is capped at five characters, that of a name such as "-lh5-".
  entry.m_strMethod.assign(header->compress_method, strnlen(header->compress_method, 5));
  entry.m_nLevel = header->header_level;
  entry.m_nCrc = header->crc;
  entry.m_nPacked = extras.m_bHasWideSizes ? extras.m_nPacked : header->compressed_length;
  entry.m_nOriginal = extras.m_bHasWideSizes ? extras.m_nOriginal : header->length;
  entry.m_nHeaderOffset = m_nNextHeader;
  entry.m_nDataOffset = m_nNextHeader + header->raw_data_len;
  // Compared by subtraction, so a huge packed size cannot wrap around; the first test keeps the
  // difference from going negative. In a file of 1000 bytes with data at 100, up to 900 packed
  // bytes pass.
  if (entry.m_nDataOffset > m_nFileSize || entry.m_nPacked > m_nFileSize - entry.m_nDataOffset)
    return error.Set(UNLHA_ERROR_BROKEN_ARCHIVE, "the archive is cut short: " + where);
  TakeMeta(*header, extras, entry);
  if (entry.m_meta.m_strPath.empty()) return error.Set(UNLHA_ERROR_BROKEN_ARCHIVE, "an entry without a name in " + where);
  return true;
}

// Hands the decoded data to sink in pieces of at most 65536 bytes. The sink receives them before
// length and CRC are checked, so after a false return its output must not be kept as good. Folders
// and links succeed without a call to sink.
bool CArchiveReader::ReadData(const FDataSink& sink, CArchiverError& error) {
  const CArchiveEntry& entry = m_current;
  if (entry.m_meta.m_kind != EEntryKind::kFile) return true;
  const std::string what = entry.m_meta.m_strPath + " in " + m_strPath;
  // lhasa takes the name as a writable C string, hence the copy with a closing zero.
  std::vector<char> method(entry.m_strMethod.begin(), entry.m_strMethod.end());
  method.push_back('\0');
  LHADecoderType* type = lha_decoder_for_name(method.data());
  if (!type) return error.Set(UNLHA_ERROR_METHOD, "unknown method " + entry.m_strMethod + " of " + what);
  m_arrOutput.resize(1 << 16);
  CFileRange input{&m_cache, entry.m_nDataOffset, entry.m_nDataOffset + entry.m_nPacked};
  std::unique_ptr<LHADecoder, void (*)(LHADecoder*)> decoder(
      lha_decoder_new(type, DecoderInput, &input, static_cast<size_t>(entry.m_nOriginal)), lha_decoder_free);
  if (!decoder) return error.Set(UNLHA_ERROR_MEMORY, "out of memory decoding " + what);
  std::vector<uint8_t>& buffer = m_arrOutput;
  uint64_t total = 0;
  uint64_t pastInput = 0;
  uint16_t crc = 0;
  while (total < entry.m_nOriginal) {
    const size_t n = lha_decoder_read(decoder.get(), buffer.data(), buffer.size());
    if (n == 0) break;
    // A decoder can go on producing output after its input has run out. Up to m_nTailLimit such
    // bytes are accepted; the piece that exceeds the limit is dropped, which leaves total short
    // and makes the length check below fail.
    if (input.exhausted && (pastInput += n) > m_nTailLimit) break;
    crc = UpdateCrc16(crc, buffer.data(), n);
    total += n;
    // A sink that returns false stops the decoding; error is not set here.
    if (!sink(buffer.data(), n)) return false;
  }
  if (total != entry.m_nOriginal) return error.Set(UNLHA_ERROR_DATA, "the data ends early: " + what);
  if (crc != entry.m_nCrc) return error.Set(UNLHA_ERROR_DATA, "CRC mismatch: " + what);
  return true;
}

}  // namespace ostrivane::unlha
