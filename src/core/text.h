#pragma once
// Character-aware text operations. Every text inside the program is UTF-8; a character
// is one UTF-8 sequence whose first byte is its lead byte and the rest its trail bytes.
// Names copied from elsewhere need not be valid UTF-8: an ASCII byte is never a trail
// byte, and a byte counts as a lead byte only when valid continuation bytes follow it;
// otherwise it is a character of its own. So "/" always separates and a stray byte
// never swallows its neighbour.
#include <cstddef>
#include <string>
#include <string_view>

namespace ostrivane {

enum EByteClass { kSingleByte = 0, kLeadByte = 1, kTrailByte = 2 };

// Bytes of the character that starts at pos (1 to 4); 0 at or past the end.
size_t CharLengthAt(std::string_view text, size_t pos);

// True when every byte of text belongs to a valid UTF-8 sequence.
bool IsValidUtf8(std::string_view text);

// Class of the byte at pos, found by walking the text from its start.
int ByteClassAt(std::string_view text, size_t pos);

// Removes one trailing "/" that is a character of its own; the root "/" stays.
void StripTrailingBackslash(std::string& text);

// Byte offset of the first character of text that is one of the characters of set,
// or -1. Only whole characters are compared, so a trail byte never matches.
int FindOneOf(std::string_view text, std::string_view set);

// Upper-cases a-z in place; every other byte, multibyte characters included, stays.
void MakeUpper(std::string& text);

// Case-insensitive comparison that folds only A-Z to a-z, byte by byte, the result
// being the difference of the first folded bytes that differ (as unsigned values).
int CompareNoCase(std::string_view a, std::string_view b);
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}
// Exact byte-for-byte comparison with the same sign convention.
int CompareExact(std::string_view a, std::string_view b);

// Removes white space (blank, tab, CR, LF, VT, FF) from both ends; with wideBlanks also
// the ideographic space U+3000 (the double-byte blank).
std::string Trim(std::string_view text, bool wideBlanks = false);

// Appends text to out with every lone "\n" made CR LF, as the program's text files
// are written; a CR LF already in the text stays as it is.
void AppendCrLfLines(std::string& out, std::string_view text);

// Cuts text to at most maxBytes bytes without splitting a character.
void CutToBytes(std::string& text, size_t maxBytes);

// Offset of the first occurrence of the single-byte character c that is a character of
// its own, searching from pos; npos when none.
size_t FindChar(std::string_view text, char c, size_t pos = 0);

}  // namespace ostrivane
