/*
 * Walks text one character at a time through CharLengthAt, which returns 1 for an ASCII byte or a
 * byte that starts no valid sequence. Inside the text that length is at least 1, so the walking
 * loops always advance and end, even on malformed input. Validation, byte classes, set searches
 * and cutting build on this walk, while case folding, comparison and line-end conversion work on
 * single bytes.
 */
#include "core/text.h"

namespace ostrivane {
namespace {

inline bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of a valid UTF-8 sequence led by lead, checking the bytes that follow;
// 1 when the bytes do not form one.
size_t ValidSequenceLength(std::string_view text, size_t pos) {
  // The caller must pass a pos inside text, as the lead byte is read unchecked; CharLengthAt does
  // this.
  const unsigned char lead = static_cast<unsigned char>(text[pos]);
  size_t length;
  unsigned char minSecond = 0x80, maxSecond = 0xBF;
  // 0xC0 and 0xC1 could only start overlong forms of ASCII, so the two-byte range begins at 0xC2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) minSecond = 0xA0;  // overlong
    if (lead == 0xED) maxSecond = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // After 0xF0 a second byte below 0x90 would be overlong; after 0xF4 one above 0x8F would pass
    // U+10FFFF.
    if (lead == 0xF0) minSecond = 0x90;
    if (lead == 0xF4) maxSecond = 0x8F;
  } else {
    return 1;
  }
  // A sequence cut off by the end of text makes its lead byte a character of its own, and this
  // check keeps the reads below in range.
  if (pos + length > text.size()) return 1;
  const unsigned char second = static_cast<unsigned char>(text[pos + 1]);
  if (second < minSecond || second > maxSecond) return 1;
  for (size_t i = 2; i < length; ++i) {
    if (!IsContinuation(static_cast<unsigned char>(text[pos + i]))) return 1;
  }
  return length;
}

inline bool IsWhiteSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

constexpr std::string_view kWideBlank = "\xE3\x80\x80";

// Folding to lower case also decides the order: CompareNoCase puts "_" (0x5F) before "A" (folded
// to 0x61), while CompareExact puts "A" (0x41) first.
inline unsigned char FoldAZ(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 0x20) : c;
}

}  // namespace

size_t CharLengthAt(std::string_view text, size_t pos) {
  if (pos >= text.size()) return 0;
  if (static_cast<unsigned char>(text[pos]) < 0x80) return 1;
  return ValidSequenceLength(text, pos);
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = CharLengthAt(text, i);
    // Length 1 on a byte of 0x80 or more means that no valid sequence starts here.
    if (length == 1 && static_cast<unsigned char>(text[i]) >= 0x80) return false;
    i += length;
  }
  return true;
}

int ByteClassAt(std::string_view text, size_t pos) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t length = CharLengthAt(text, i);
    // In a text holding one three-byte character, pos 0 is the lead byte and pos 1 and 2 are trail
    // bytes. The walk restarts at offset 0 on each call, so the cost grows with pos.
    if (pos < i + length) return pos == i ? (length > 1 ? kLeadByte : kSingleByte) : kTrailByte;
    i += length;
  }
  return kSingleByte;
}

void StripTrailingBackslash(std::string& text) {
  // "/" is ASCII and so always a character of its own.
  if (text.size() > 1 && text.back() == '/') text.pop_back();
}

int FindOneOf(std::string_view text, std::string_view set) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = CharLengthAt(text, i);
    const std::string_view ch = text.substr(i, length);
    for (size_t j = 0; j < set.size();) {
      const size_t setLength = CharLengthAt(set, j);
      // Both sides are whole characters, so two different characters that share some bytes do not
      // match.
      if (set.substr(j, setLength) == ch) return static_cast<int>(i);
      j += setLength;
    }
    i += length;
  }
  return -1;
}

void MakeUpper(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
}

int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = FoldAZ(static_cast<unsigned char>(a[i]));
    const unsigned char y = FoldAZ(static_cast<unsigned char>(b[i]));
    if (x != y) return static_cast<int>(x) - static_cast<int>(y);
  }
  if (a.size() == b.size()) return 0;
  // When one text is a prefix of the other, the first extra byte is compared with an implied 0:
  // "ab" against "abc" gives -99, the negated value of "c".
  return a.size() < b.size() ? -static_cast<int>(FoldAZ(static_cast<unsigned char>(b[n])))
                             : static_cast<int>(FoldAZ(static_cast<unsigned char>(a[n])));
}

int CompareExact(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]);
    const unsigned char y = static_cast<unsigned char>(b[i]);
    if (x != y) return static_cast<int>(x) - static_cast<int>(y);
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -static_cast<int>(static_cast<unsigned char>(b[n]))
                             : static_cast<int>(static_cast<unsigned char>(a[n]));
}

std::string Trim(std::string_view text, bool wideBlanks) {
  size_t begin = 0;
  size_t end = text.size();
  for (;;) {
    if (begin < end && IsWhiteSpace(static_cast<unsigned char>(text[begin]))) {
      ++begin;
    } else if (wideBlanks && text.substr(begin, kWideBlank.size()) == kWideBlank) {
      begin += kWideBlank.size();
    } else {
      break;
    }
  }
  // The end never moves below begin: for a text of blanks alone the first loop has already brought
  // begin to the end, and the result is empty.
  for (;;) {
    if (end > begin && IsWhiteSpace(static_cast<unsigned char>(text[end - 1]))) {
      --end;
    } else if (wideBlanks && end - begin >= kWideBlank.size() &&
               text.substr(end - kWideBlank.size(), kWideBlank.size()) == kWideBlank &&
               ByteClassAt(text, end - kWideBlank.size()) == kLeadByte) {
      end -= kWideBlank.size();
    } else {
      break;
    }
  }
  return std::string(text.substr(begin, end - begin));
}

void AppendCrLfLines(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    // "a\nb\r\n" is appended as "a\r\nb\r\n": only the first line end lacks its CR.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
}

void CutToBytes(std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return;
  size_t keep = 0;
  while (keep < text.size()) {
    const size_t length = CharLengthAt(text, keep);
    // Cutting "a" plus a three-byte character to 3 bytes keeps only "a", because 1 + 3 exceeds the
    // limit.
    if (keep + length > maxBytes) break;
    keep += length;
  }
  text.resize(keep);
}

size_t FindChar(std::string_view text, char c, size_t pos) {
  // ASCII bytes are never trail bytes, so a plain search is character-aware.
  return text.find(c, pos);
}

}  // namespace ostrivane
