/*
 * Builds level-2 LZH headers and walks the extension chain of level-1 and level-2 ones.
 * EncodeHeader encodes the name first, since that decides the code page and can fail, then appends
 * the fixed fields and chains the extensions on with AddExtension; size and CRC go in last because
 * they depend on the finished bytes. ParseHeaderExtras finds the first size field, follows the
 * chain within the given bytes and hands each extension to TakeExtension, which copies out the
 * types it knows.
 */
#include "unlha/lzh_header.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "unlha/crc16.h"
#include "unlha/name_codec.h"

namespace ostrivane::unlha {
namespace {

enum EExtension : uint8_t {
  kExtCommon = 0x00,
  kExtFileName = 0x01,
  kExtDirName = 0x02,
  kExtDosAttributes = 0x40,
  kExtWindowsTimes = 0x41,
  kExtWideSizes = 0x42,
  kExtUtf16FileName = 0x44,
  kExtUtf16DirName = 0x45,
  kExtCodePage = 0x46,
  kExtUnixMode = 0x50,
  kExtUnixOwner = 0x51,
};

constexpr uint8_t kSeparator = 0xFF;
// The fixed fields take 2 + 5 + 4 + 4 + 4 + 1 + 1 + 2 + 1 = 24 bytes, five of them for the method,
// which puts the level at offset 20.
constexpr size_t kBaseSize = 24;          // up to the first extension's size
// 24, plus 2 for the size field and 1 for the type byte, gives 27. This holds as long as
// EncodeHeader adds the common extension before the others.
constexpr size_t kCommonCrcOffset = 27;   // the common extension comes first
constexpr uint8_t kDosReadOnly = 0x01;
constexpr uint8_t kDosFolder = 0x10;
constexpr uint8_t kDosArchive = 0x20;

// Lowest byte first; higher bytes that do not fit are dropped. 0x1234 in two bytes gives 34 12.
void PutLe(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

uint64_t GetLe(const uint8_t* p, int bytes) {
  uint64_t value = 0;
  for (int i = bytes; i-- > 0;) value = (value << 8) | p[i];
  return value;
}

// out must already end with a two-byte size field, which is overwritten here; the two zero bytes
// added last end the chain until another extension follows. Two bytes of data give a size of 5. A
// size beyond 16 bits is cut here, but EncodeHeader then refuses the whole header for its length.
void AddExtension(std::string& out, uint8_t type, std::string_view data) {
  // Each extension ends with the size of the next; the one before it holds ours.
  const size_t size = 1 + data.size() + 2;
  out[out.size() - 2] = static_cast<char>(size);
  out[out.size() - 1] = static_cast<char>(size >> 8);
  out.push_back(static_cast<char>(type));
  out.append(data);
  out.append(2, '\0');
}

std::string Le(uint64_t value, int bytes) {
  std::string out;
  PutLe(out, value, bytes);
  return out;
}

// The stored text of a link, "name|target". Readers split it at its first "|", so
// the name must not hold that byte: a CP932 trail byte can be one, and such a link
// is stored in UTF-8 instead, where no multibyte character contains it.
bool StoredLinkText(const CEntryMeta& meta, std::string& stored, uint32_t& codePage) {
  const std::string text = meta.m_strPath + '|' + meta.m_strLinkTarget;
  if (!EncodeStoredName(text, stored, codePage)) return false;
  std::string name;
  uint32_t nameCodePage = kCodePageNone;
  // The name is encoded alone because the joined text has a '|' of its own. The target may hold
  // that byte, since readers split at the first one.
  if (codePage == kCodePageCp932 && EncodeStoredName(meta.m_strPath, name, nameCodePage) &&
      nameCodePage == kCodePageCp932 && name.find('|') != std::string::npos) {
    stored = text;
    codePage = kCodePageUtf8;
  }
  return true;
}

// The stored text of the entry's name with 0xFF after each folder, split after the
// last one: the folder part and the last part. A link's text "name|target" is split
// the same way, its target included, as the readers of such links expect.
bool StoredNames(const CEntryMeta& meta, std::string& dirName, std::string& fileName, uint32_t& codePage,
                 CArchiverError& error) {
  std::string stored;
  if (meta.m_kind == EEntryKind::kLink) {
    // A target ending in '/' would leave the part after the last separator empty.
    if (meta.m_strPath.find('|') != std::string::npos || meta.m_strLinkTarget.empty() ||
        meta.m_strLinkTarget.back() == '/' || !StoredLinkText(meta, stored, codePage))
      return error.Set(UNLHA_ERROR_NAME, "a link that cannot be stored exactly: " + meta.m_strPath);
  } else if (!EncodeStoredName(meta.m_strPath, stored, codePage)) {
    return error.Set(UNLHA_ERROR_NAME, "a name that is not valid UTF-8: " + meta.m_strPath);
  }
  const char separator = static_cast<char>(kSeparator);
  // A '/' byte is a real separator in either encoding: CP932 trail bytes start at 0x40, and the
  // bytes of a UTF-8 multibyte character at 0x80.
  std::replace(stored.begin(), stored.end(), '/', separator);
  if (meta.m_kind == EEntryKind::kFolder) {
    dirName = stored + separator;
    fileName.clear();
    return true;
  }
  // With S for the separator, the link a/b to c/d is stored as aSb|cSd and gives the folder part
  // "aSb|cS" and the last part "d".
  const size_t cut = stored.find_last_of(separator);
  dirName = cut == std::string::npos ? std::string() : stored.substr(0, cut + 1);
  fileName = cut == std::string::npos ? stored : stored.substr(cut + 1);
  return true;
}

uint8_t DosAttributes(const CEntryMeta& meta) {
  uint8_t attributes = meta.m_kind == EEntryKind::kFolder ? kDosFolder : kDosArchive;
  // A mode of 0 stands for no mode, as in EncodeHeader, so it must not read as a missing write
  // permission.
  if (meta.m_nMode != 0 && (meta.m_nMode & S_IWUSR) == 0) attributes |= kDosReadOnly;
  return attributes;
}

// The field is 32 bits without a sign: times before 1970 become 0 and later ones stop at the
// maximum instead of wrapping round.
uint32_t HeaderTime(const CFileTime& time) {
  return static_cast<uint32_t>(std::clamp<int64_t>(time.m_nSec, 0, 0xFFFFFFFF));
}

}  // namespace

bool EncodeHeader(const CEntryMeta& meta, const CHeaderSizes& sizes, std::string& header, CArchiverError& error) {
  std::string dirName;
  std::string fileName;
  uint32_t codePage = kCodePageNone;
  if (!StoredNames(meta, dirName, fileName, codePage, error)) return false;
  header.clear();
  PutLe(header, 0, 2);  // the header's size, set at the end
  header.append(sizes.m_strMethod);
  // These fields keep the low 32 bits; with m_bWide set, an extension further down carries the
  // full sizes.
  PutLe(header, sizes.m_nPacked, 4);
  PutLe(header, sizes.m_nOriginal, 4);
  PutLe(header, HeaderTime(meta.m_writeTime), 4);
  header.push_back(0x20);
  header.push_back(2);  // the header level
  PutLe(header, sizes.m_nCrc, 2);
  header.push_back('U');
  // The empty size field that the first AddExtension call fills in.
  PutLe(header, 0, 2);
  AddExtension(header, kExtCommon, Le(0, 2));
  if (meta.m_kind != EEntryKind::kFolder) AddExtension(header, kExtFileName, fileName);
  if (!dirName.empty()) AddExtension(header, kExtDirName, dirName);
  AddExtension(header, kExtDosAttributes, Le(DosAttributes(meta), 2));
  const uint64_t written = ToFileTime(meta.m_writeTime);
  // Three times of 8 bytes each. The write time fills the first slot too, which TakeExtension
  // skips: it reads at offsets 8 and 16.
  AddExtension(header, kExtWindowsTimes, Le(written, 8) + Le(written, 8) + Le(ToFileTime(meta.m_accessTime), 8));
  if (sizes.m_bWide) AddExtension(header, kExtWideSizes, Le(sizes.m_nPacked, 8) + Le(sizes.m_nOriginal, 8));
  if (codePage != kCodePageNone) AddExtension(header, kExtCodePage, Le(codePage, 4));
  if (meta.m_nMode != 0) AddExtension(header, kExtUnixMode, Le(meta.m_nMode & 0xFFFF, 2));
  // Each id has 16 bits here, so an owner that does not fit is left out; 65536 would otherwise be
  // stored as 0.
  if (meta.m_bHasOwner && meta.m_nUid <= 0xFFFF && meta.m_nGid <= 0xFFFF)
    AddExtension(header, kExtUnixOwner, Le(meta.m_nGid, 2) + Le(meta.m_nUid, 2));
  // A header whose size has a zero low byte would read as the end of the archive.
  if ((header.size() & 0xFF) == 0) header.push_back('\0');
  // Tested after the padding, which can add a byte, and before the size goes into its 16-bit
  // field.
  if (header.size() > 0xFFFF) return error.Set(UNLHA_ERROR_NAME, "a name too long for a header: " + meta.m_strPath);
  header[0] = static_cast<char>(header.size());
  header[1] = static_cast<char>(header.size() >> 8);
  // The sum covers the size just set and the CRC's own field, which is still zero.
  // CrcWithFieldZeroed restores that state when a header is read.
  const uint16_t crc = UpdateCrc16(0, header.data(), header.size());
  header[kCommonCrcOffset] = static_cast<char>(crc);
  header[kCommonCrcOffset + 1] = static_cast<char>(crc >> 8);
  return true;
}

namespace {

// Data too short for its fields is ignored, which leaves the defaults in extras. When a type comes
// twice, the later usable one wins.
void TakeExtension(CHeaderExtras& extras, uint8_t type, const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  switch (type) {
    case kExtFileName:
      extras.m_bHasFileName = true;
      extras.m_strFileName = bytes;
      break;
    case kExtDirName:
      extras.m_bHasDirName = true;
      extras.m_strDirName = bytes;
      break;
    case kExtUtf16FileName: extras.m_strUtf16FileName = bytes; break;
    case kExtUtf16DirName: extras.m_strUtf16DirName = bytes; break;
    case kExtCodePage:
      if (size >= 4) extras.m_nCodePage = static_cast<uint32_t>(GetLe(data, 4));
      break;
    case kExtWideSizes:
      if (size >= 16) {
        extras.m_bHasWideSizes = true;
        extras.m_nPacked = GetLe(data, 8);
        extras.m_nOriginal = GetLe(data + 8, 8);
      }
      break;
    case kExtWindowsTimes:
      if (size >= 24) {
        extras.m_bHasFileTimes = true;
        extras.m_nWriteFileTime = GetLe(data + 8, 8);
        extras.m_nAccessFileTime = GetLe(data + 16, 8);
      }
      break;
    default: break;
  }
}

uint16_t CrcWithFieldZeroed(const uint8_t* raw, size_t size, size_t crcAt) {
  std::string copy(reinterpret_cast<const char*>(raw), size);
  copy[crcAt] = copy[crcAt + 1] = '\0';
  return UpdateCrc16(0, copy.data(), copy.size());
}

}  // namespace

CHeaderExtras ParseHeaderExtras(const uint8_t* raw, size_t size) {
  CHeaderExtras extras;
  if (size < kBaseSize + 2) return extras;
  const int level = raw[20];
  size_t at = 0;  // where the size of the first extension is
  if (level == 2) {
    at = kBaseSize;
  } else if (level == 1) {
    // Byte 0 of a level-1 header counts the base header without its first two bytes, and the base
    // ends with a two-byte size field. The two cancel out: a value of 27 means 29 bytes, with that
    // field at offset 27.
    at = static_cast<size_t>(raw[0]);
  } else {
    return extras;
  }
  while (at + 2 <= size) {
    const size_t next = GetLe(raw + at, 2);
    if (next == 0) {
      extras.m_bWalked = true;
      break;
    }
    const size_t start = at + 2;
    // The size counts type, data and the next size field, so less than 3 is broken and would make
    // next - 3 wrap. The bound covers type and data; the loop condition checks the field after
    // them.
    if (next < 3 || start + next - 2 > size) break;
    const uint8_t type = raw[start];
    TakeExtension(extras, type, raw + start + 1, next - 3);
    if (type == kExtCommon && level == 2 && next >= 5) {
      extras.m_bHasHeaderCrc = true;
      extras.m_nStoredHeaderCrc = static_cast<uint16_t>(GetLe(raw + start + 1, 2));
      extras.m_nComputedHeaderCrc = CrcWithFieldZeroed(raw, size, start + 1);
    }
    // Moves to the size field that closes this extension: from 24, a size of 5 leads to 29. Each
    // round advances by at least 3, so the loop ends.
    at = start + next - 2;
  }
  return extras;
}

}  // namespace ostrivane::unlha
