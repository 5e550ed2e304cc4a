#include "settings/archive_stream.h"

#include <cstring>

#include "core/try_err.h"
#include "platform/encoding.h"

namespace ostrivane {
namespace {

// What a reader says when the data stops before the layout is complete; the document
// and defaults readers show or log it as a damaged file.
constexpr const char* kEndsEarly = "ファイルの終わりを越えて読み込もうとしました";
constexpr const char* kBadText = "文字列の形式が正しくありません";

void AppendLittleEndian(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Plain ASCII is the same in CP932 and UTF-8; most texts of a document are plain ASCII,
// and a list of many items would otherwise spend its time converting them.
bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

uint64_t FromLittleEndian(std::string_view bytes) {
  uint64_t value = 0;
  for (size_t i = bytes.size(); i > 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i - 1]);
  return value;
}

}  // namespace

void CArchiveWriter::WriteInt32(int32_t value) {
  AppendLittleEndian(m_bytes, static_cast<uint32_t>(value), 4);
}

void CArchiveWriter::WriteLength(uint64_t length) {
  if (length < 255) {
    AppendLittleEndian(m_bytes, length, 1);
  } else if (length < 0xFFFE) {
    m_bytes.push_back('\xFF');
    AppendLittleEndian(m_bytes, length, 2);
  } else {
    m_bytes.push_back('\xFF');
    AppendLittleEndian(m_bytes, 0xFFFF, 2);
    AppendLittleEndian(m_bytes, length, 4);
  }
}

void CArchiveWriter::WriteString(std::string_view utf8) {
  if (IsAscii(utf8)) {
    WriteLength(utf8.size());
    m_bytes += utf8;
    return;
  }
  std::string ansi;
  if (RoundTripsThroughCp932(utf8, ansi)) {
    WriteLength(ansi.size());
    m_bytes += ansi;
    return;
  }
  std::string utf16;
  if (!Utf8ToUtf16Le(utf8, utf16)) {
    // Bytes that are not UTF-8 at all (a name from a foreign system) are kept as they
    // are; the reader keeps bytes that do not decode, so they survive a reload.
    WriteLength(utf8.size());
    m_bytes += utf8;
    return;
  }
  m_bytes.push_back('\xFF');
  AppendLittleEndian(m_bytes, 0xFFFE, 2);
  WriteLength(utf16.size() / 2);
  m_bytes += utf16;
}

void CArchiveWriter::WriteCount(uint32_t count) {
  if (count < 0xFFFF) {
    AppendLittleEndian(m_bytes, count, 2);
  } else {
    AppendLittleEndian(m_bytes, 0xFFFF, 2);
    AppendLittleEndian(m_bytes, count, 4);
  }
}

void CArchiveWriter::WriteDateTime(const CDateTime& value) {
  WriteInt32(value.GetStatus());
  const double date = value.GetDate();
  uint64_t bits = 0;
  std::memcpy(&bits, &date, sizeof bits);
  AppendLittleEndian(m_bytes, bits, 8);
}

void CArchiveWriter::WriteBytes(std::string_view bytes) { m_bytes += bytes; }

std::string_view CArchiveReader::Take(size_t size) {
  if (size > Remaining()) throw CArchiveFailure(kEndsEarly);
  const std::string_view part = m_bytes.substr(m_pos, size);
  m_pos += size;
  return part;
}

int32_t CArchiveReader::ReadInt32() { return static_cast<int32_t>(static_cast<uint32_t>(FromLittleEndian(Take(4)))); }

uint64_t CArchiveReader::ReadLength(bool& wide) {
  wide = false;
  for (;;) {
    const uint64_t first = FromLittleEndian(Take(1));
    if (first < 0xFF) return first;
    const uint64_t second = FromLittleEndian(Take(2));
    if (second == 0xFFFE) {
      // The UTF-16 marker: the real length follows in the same form.
      if (wide) throw CArchiveFailure(kEndsEarly);
      wide = true;
      continue;
    }
    if (second < 0xFFFF) return second;
    return FromLittleEndian(Take(4));
  }
}

std::string CArchiveReader::ReadString() {
  bool wide = false;
  const uint64_t length = ReadLength(wide);
  const uint64_t bytes = wide ? length * 2 : length;
  if (bytes > Remaining()) throw CArchiveFailure(kEndsEarly);
  const std::string_view raw = Take(static_cast<size_t>(bytes));
  std::string utf8;
  if (wide) {
    if (!Utf16LeToUtf8(raw, utf8)) throw CArchiveFailure(kBadText);
    return utf8;
  }
  if (IsAscii(raw)) return std::string(raw);
  if (Cp932ToUtf8(raw, utf8)) return utf8;
  // An ANSI text that does not decode is kept byte for byte rather than lost.
  return std::string(raw);
}

uint32_t CArchiveReader::ReadCount() {
  const uint32_t count = static_cast<uint32_t>(FromLittleEndian(Take(2)));
  if (count < 0xFFFF) return count;
  return static_cast<uint32_t>(FromLittleEndian(Take(4)));
}

CDateTime CArchiveReader::ReadDateTime() {
  const int32_t status = ReadInt32();
  const uint64_t bits = FromLittleEndian(Take(8));
  double date = 0;
  std::memcpy(&date, &bits, sizeof date);
  return CDateTime(date, status);
}

std::string CArchiveReader::ReadBytes(size_t size) { return std::string(Take(size)); }

void CArchiveReader::Skip(size_t size) { Take(size); }

void CArchiveReader::Require(uint64_t bytes) const {
  if (bytes > Remaining()) throw CArchiveFailure(kEndsEarly);
}

}  // namespace ostrivane
