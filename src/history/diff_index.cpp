/*
 * Turns the bytes of a deletion index into a CDiffIndex and back. Reading decodes the text and
 * gathers it into a map of sections with folded names, from which the count, the numbered entries,
 * the date and the note are looked up and unquoted. Writing goes straight from the struct to text
 * and quotes just the values that would not survive a plain line. The two directions depend on
 * each other: whatever the encoder escapes, the decoder has to undo.
 */
#include "history/diff_index.h"

#include <cstdint>
#include <map>

#include "core/str_format.h"
#include "core/text.h"
#include "platform/encoding.h"

namespace ostrivane {
namespace {

// Lower case because ReadSections folds the names before FindKey compares them.
constexpr char kDeleteSection[] = "deletefile";
constexpr char kNoteSection[] = "note";

// The keys of one file, by section and key, both folded to lower case; the first line
// of a name wins, as the profile functions take it.
using CSections = std::map<std::string, std::map<std::string, std::string>>;

// Folds ASCII letters alone, independent of the locale, so the bytes of multi-byte characters pass
// through unchanged.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Every "key=value" line under a "[section]" line. Values keep every byte after the
// first "=" up to the line end.
CSections ReadSections(std::string_view text) {
  CSections sections;
  // Null until the first section line, so keys above it are dropped. Inserting into a std::map
  // moves no element, so the pointer stays good as sections are added.
  std::map<std::string, std::string>* current = nullptr;
  size_t pos = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  // A last line without a line break is still read: end becomes the text size and pos goes one
  // past it, which ends the loop.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view head = TrimBlanks(line);
    if (!head.empty() && head.front() == '[') {
      // A header without "]" takes the rest of the line as its name. A section that appears twice
      // keeps filling the same map.
      const size_t close = head.find(']');
      const std::string_view name = head.substr(1, close == std::string_view::npos ? head.size() - 1 : close - 1);
      current = &sections[Lower(TrimBlanks(name))];
      continue;
    }
    const size_t equals = line.find('=');
    if (current == nullptr || equals == std::string_view::npos) continue;
    const std::string_view key = TrimBlanks(line.substr(0, equals));
    if (key.empty() || key.front() == ';') continue;
    current->emplace(Lower(key), std::string(line.substr(equals + 1)));
  }
  return sections;
}

// The key must already be lower case. The result points into sections and lasts only as long as
// that map.
const std::string* FindKey(const CSections& sections, const char* section, const std::string& key) {
  const auto found = sections.find(section);
  if (found == sections.end()) return nullptr;
  const auto value = found->second.find(key);
  return value == found->second.end() ? nullptr : &value->second;
}

// Size: blanks, an optional "+", decimal digits, blanks. An empty value counts 0.
bool ParseCount(std::string_view text, int32_t& count) {
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is:
    // 2147483647 passes, 2147483648 is refused.
    if (value > INT32_MAX) return false;
  }
  count = static_cast<int32_t>(value);
  return true;
}

bool NeedsQuotes(std::string_view value) {
  if (value.empty()) return false;
  const char first = value.front();
  // A leading quote forces quoting, or DecodeIndexValue could take the value's own quotes for the
  // enclosing pair. A quote further in, as in a"b, needs none.
  if (first == ' ' || first == '"' || first == '\'' || value.back() == ' ') return true;
  for (size_t i = 0; i < value.size();) {
    const size_t length = CharLengthAt(value, i);
    const auto byte = static_cast<unsigned char>(value[i]);
    if (length == 1 && (byte < 0x20 || byte == 0x7F || byte >= 0x80 || byte == '\\')) return true;
    i += length;
  }
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Unquote(std::string_view body) {
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    // The zero stands for the end of the body, so a final backslash matches no escape and is kept.
    const char next = i + 1 < body.size() ? body[i + 1] : '\0';
    if (c == '\\' && (next == '\\' || next == '"')) {
      out += next;
      ++i;
    } else if (c == '\\' && next == 'x' && i + 3 < body.size() && HexDigit(body[i + 2]) >= 0 &&
               HexDigit(body[i + 3]) >= 0) {
      // Two hex digits make one byte: \x41 gives 4 * 16 + 1 = 65, the letter A. Skipping three
      // more characters, plus the loop's own step, passes the whole escape.
      out += static_cast<char>(HexDigit(body[i + 2]) * 16 + HexDigit(body[i + 3]));
      i += 3;
    } else {
      out += c;
    }
  }
  return out;
}

// One or two digits (four for the year) at pos, then the separator sep (0 at the end).
bool ReadField(std::string_view text, size_t& pos, size_t minDigits, size_t maxDigits, char sep, int& value) {
  size_t digits = 0;
  value = 0;
  while (pos < text.size() && digits < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos++] - '0');
    ++digits;
  }
  // pos may already have moved when this fails, so a caller has to stop at the first false.
  if (digits < minDigits) return false;
  if (sep == '\0') return pos == text.size();
  if (pos >= text.size() || text[pos] != sep) return false;
  ++pos;
  return true;
}

}  // namespace

CDateTime CDiffIndex::Date() const { return ParseNoteDate(m_strDate); }

bool IsPlainRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  size_t pos = 0;
  // The loop also runs with pos at the very end, so "a/" yields an empty last part and is refused.
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(pos, end - pos);
    if (part.empty() || part == "." || part == "..") return false;
    pos = end + 1;
  }
  return true;
}

std::string EncodeIndexValue(std::string_view value) {
  if (!NeedsQuotes(value)) return std::string(value);
  std::string out = "\"";
  for (size_t i = 0; i < value.size();) {
    const size_t length = CharLengthAt(value, i);
    const auto byte = static_cast<unsigned char>(value[i]);
    if (length > 1) {
      out.append(value.substr(i, length));
    } else if (byte == '\\' || byte == '"') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte < 0x20 || byte >= 0x7F) {
      // Always two digits, the exact length Unquote expects, so a digit that follows in the value
      // is not drawn into the escape.
      out += StrPrintf("\\x%02X", byte);
    } else {
      out += static_cast<char>(byte);
    }
    i += length;
  }
  return out + "\"";
}

std::string DecodeIndexValue(std::string_view stored, bool isPath) {
  // The quoted form returns before the separator change below, since a backslash inside it was
  // escaped as part of a name.
  if (stored.size() >= 2 && stored.front() == '"' && stored.back() == '"') {
    return Unquote(stored.substr(1, stored.size() - 2));
  }
  std::string value(stored);
  if (isPath) {
    for (char& c : value) {
      if (c == '\\') c = '/';
    }
  }
  return value;
}

// The index is reset first. On failure it may hold the entries read before the faulty one, so it
// is usable only after true.
bool ParseDiffIndex(std::string_view bytes, CDiffIndex& index, std::string& problem) {
  index = CDiffIndex();
  const CSections sections = ReadSections(DecodeTextFile(bytes));
  int32_t size = 0;
  // Without a Size line the count stays 0 and no entry is looked up.
  if (const std::string* stored = FindKey(sections, kDeleteSection, "size")) {
    if (!ParseCount(*stored, size)) {
      problem = "Size=" + *stored;
      return false;
    }
  }
  for (int32_t d = 0; d < size; ++d) {
    const std::string key = StrPrintf("DelFile%d", d);
    const std::string* stored = FindKey(sections, kDeleteSection, Lower(key));
    if (stored == nullptr) {
      problem = StrPrintf("Size=%d: %s", size, key.c_str());
      return false;
    }
    // An empty entry counts towards Size but adds no path, so the list can be shorter than Size.
    if (stored->empty()) continue;
    std::string path = DecodeIndexValue(*stored, true);
    // Checked on the decoded path, so dots written as escapes are caught too: "\x2E\x2E/a" becomes
    // ../a and is refused.
    if (!IsPlainRelativePath(path)) {
      problem = key + "=" + *stored;
      return false;
    }
    index.m_deleted.push_back(std::move(path));
  }
  if (const std::string* date = FindKey(sections, kNoteSection, "date")) index.m_strDate = DecodeIndexValue(*date, false);
  if (const std::string* note = FindKey(sections, kNoteSection, "note")) index.m_strNote = DecodeIndexValue(*note, false);
  return true;
}

std::string FormatDiffIndex(const CDiffIndex& index) {
  std::string out = "[DELETEFILE]\r\n";
  // Size has to equal the number of entries below, numbered from 0 without gaps, because the
  // reader fails on the first one it cannot find.
  out += StrPrintf("Size=%d\r\n", static_cast<int>(index.m_deleted.size()));
  for (size_t d = 0; d < index.m_deleted.size(); ++d) {
    out += StrPrintf("DelFile%d=", static_cast<int>(d)) + EncodeIndexValue(index.m_deleted[d]) + "\r\n";
  }
  out += "[NOTE]\r\n";
  out += "DATE=" + EncodeIndexValue(index.m_strDate) + "\r\n";
  out += "NOTE=" + EncodeIndexValue(index.m_strNote) + "\r\n";
  return out;
}

CDateTime ParseNoteDate(std::string_view text) {
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  size_t pos = 0;
  // The fields share pos and are read strictly left to right, stopping at the first mismatch.
  // "3/7/2024 9:05:00" gives month 3, day 7, year 2024, hour 9, minute 5, second 0.
  if (!ReadField(text, pos, 1, 2, '/', month) || !ReadField(text, pos, 1, 2, '/', day) ||
      !ReadField(text, pos, 4, 4, ' ', year) || !ReadField(text, pos, 1, 2, ':', hour) ||
      !ReadField(text, pos, 1, 2, ':', minute) || !ReadField(text, pos, 1, 2, '\0', second)) {
    return CDateTime(0.0, CDateTime::kInvalid);
  }
  return CDateTime::FromParts(year, month, day, hour, minute, second);
}

}  // namespace ostrivane
