#pragma once
// The binary stream in which settings documents and the defaults file are written:
// a plain little-endian byte stream without padding, with the string, count and
// date-time encodings that Windows installations read and write.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/date_time.h"

namespace ostrivane {

class CArchiveWriter {
 public:
  void WriteInt32(int32_t value);
  // A text in the ANSI form (CP932) when it converts there and back unchanged, else in
  // the UTF-16 form (0xFF 0xFFFE, then the length in UTF-16 units), so no name is lost.
  void WriteString(std::string_view utf8);
  void WriteCount(uint32_t count);
  void WriteDateTime(const CDateTime& value);
  void WriteBytes(std::string_view bytes);
  const std::string& Bytes() const { return m_bytes; }

 private:
  void WriteLength(uint64_t length);
  std::string m_bytes;
};

// Reads the same encodings. Every read that would go past the end of the data, and
// every string or count that claims more bytes than are left, throws CArchiveFailure
// at once, so a damaged file can never cause a huge allocation.
class CArchiveReader {
 public:
  explicit CArchiveReader(std::string_view bytes) : m_bytes(bytes) {}
  int32_t ReadInt32();                // throw CArchiveFailure
  std::string ReadString();           // throw CArchiveFailure; the result is UTF-8
  uint32_t ReadCount();               // throw CArchiveFailure
  CDateTime ReadDateTime();           // throw CArchiveFailure
  std::string ReadBytes(size_t size); // throw CArchiveFailure
  void Skip(size_t size);             // throw CArchiveFailure
  // Fails at once when fewer than bytes are left (a claimed count larger than the data).
  void Require(uint64_t bytes) const;  // throw CArchiveFailure
  size_t Remaining() const { return m_bytes.size() - m_pos; }
  bool AtEnd() const { return m_pos == m_bytes.size(); }

 private:
  std::string_view Take(size_t size);  // throw CArchiveFailure
  uint64_t ReadLength(bool& wide);     // throw CArchiveFailure
  std::string_view m_bytes;
  size_t m_pos = 0;
};

}  // namespace ostrivane
