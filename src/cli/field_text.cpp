/*
 * Converts field values between argument text and their stored types, and words the rules a
 * refusal quotes. ParseFieldValue chooses the parser by field type; when it returns false, error
 * holds the broken rule, which AssignField puts into its CRefusal before anything is stored. The
 * number and date parsers take the whole text or fail, so trailing characters are refused. In the
 * other direction, ShownText and DateTimeText serve the output of FieldText.
 */
#include "cli/field_text.h"

#include <cctype>
#include <cstdint>

#include "core/str_format.h"
#include "core/text.h"
#include "platform/home_folder.h"
#include "platform/split_path.h"

namespace ostrivane::cli {
namespace {

// The rule texts follow the quoted assignment and a colon in AssignField's refusal, so they begin
// in lower case and have no full stop.
constexpr const char* kSwitchRule = "a switch must be 0 or 1";
constexpr const char* kIntegerRule =
    "an integer must be a whole number from -2147483648 to 2147483647 (or 0x0 to 0x7FFFFFFF)";
constexpr const char* kDateTimeRule =
    "a date-time must be written YYYY/MM/DD HH:MM:SS and name a real moment";
// What the options pages say about an empty folder.
constexpr const char* kNoFolder = "フォルダを指定してください";
// A span of at most this many values is named value by value.
constexpr int32_t kListedSpan = 4;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseInt32(std::string_view text, int32_t& out) {
  int base = 10;
  bool negative = false;
  // The prefix needs at least one digit after it, so a bare "0x" falls through to decimal and
  // fails at the x. A sign is read only for decimal: "-0x10" fails too.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  // The negative side reaches one further, so -2147483648 is accepted while 2147483648 is not.
  const int64_t limit = negative ? int64_t{INT32_MAX} + 1 : INT32_MAX;
  int64_t value = 0;
  for (char c : text) {
    const int digit = base == 16 ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) return false;
    value = value * base + digit;
    // Testing after each digit keeps value near the int32 range, so the int64 multiplication
    // cannot overflow however long the text is. It also refuses 0xFFFFFFFF instead of wrapping it
    // to -1.
    if (value > limit) return false;
  }
  out = static_cast<int32_t>(negative ? -value : value);
  return true;
}

// Reads one group of digits followed by separator (none at the end of the text).
bool TakeNumber(std::string_view& text, char separator, int& out) {
  // A group has one to four digits, so leading zeros may be left out. A fifth digit stays in text
  // and fails the separator test.
  size_t n = 0;
  out = 0;
  while (n < text.size() && n < 4 && text[n] >= '0' && text[n] <= '9') out = out * 10 + (text[n++] - '0');
  if (n == 0) return false;
  text.remove_prefix(n);
  // The last group has no separator and must use up the text, so "12:30:00x" is refused.
  if (separator == '\0') return text.empty();
  if (text.empty() || text[0] != separator) return false;
  text.remove_prefix(1);
  return true;
}

bool ParseDateTime(std::string_view text, CDateTime& out) {
  int part[6];
  const char separators[6] = {'/', '/', ' ', ':', ':', '\0'};
  for (int i = 0; i < 6; ++i) {
    if (!TakeNumber(text, separators[i], part[i])) return false;
  }
  // The groups are checked for form only; whether they name a real moment, in month, day or hour,
  // is left to IsValid.
  out = CDateTime::FromParts(part[0], part[1], part[2], part[3], part[4], part[5]);
  return out.IsValid();
}

}  // namespace

const char* FieldTypeName(EFieldType type) {
  switch (type) {
    case EFieldType::kInteger: return "integer";
    case EFieldType::kSwitch: return "switch";
    case EFieldType::kText: return "text";
    case EFieldType::kFolder: return "folder";
    case EFieldType::kDateTime: return "date-time";
  }
  return "?";
}

std::string ShownText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    // The unsigned byte matters: where char is signed, UTF-8 bytes from 0x80 up would be negative
    // and be escaped as control characters. A tab becomes \x09.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      shown += StrPrintf("\\x%02X", byte);
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string DateTimeText(const CDateTime& value) { return value.DisplayText(); }

std::string AllowedValuesText(EFieldType type, const CIntRange& range) {
  if (type == EFieldType::kSwitch) return "0 or 1";
  if (type != EFieldType::kInteger) return std::string();
  std::string text;
  switch (range.kind) {
    case CIntRange::EKind::kAny:
      return StrPrintf("%d to %d", INT32_MIN, INT32_MAX);
    case CIntRange::EKind::kSpan:
      // The difference is one less than the number of values: 1 to 3 differs by 2 and gives "1, 2
      // or 3", while 0 to 4 differs by 4 and gives "0 to 4". Widening to int64 keeps the
      // subtraction from overflowing.
      if (int64_t{range.high} - range.low >= kListedSpan) return StrPrintf("%d to %d", range.low, range.high);
      for (int32_t v = range.low; v <= range.high; ++v) {
        text += StrPrintf(v == range.low ? "%d" : v == range.high ? " or %d" : ", %d", v);
      }
      return text;
    case CIntRange::EKind::kBits:
      text = "0 or a sum of ";
      // For this kind range.high is the mask of allowed bits: 0xC gives "0 or a sum of 0x4, 0x8".
      // The blank at the end of the opening words marks the first bit, which takes no comma.
      for (int32_t bit = 1; bit > 0 && bit <= range.high; bit <<= 1) {
        if (range.high & bit) text += StrPrintf(text.back() == ' ' ? "0x%X" : ", 0x%X", bit);
      }
      return text;
  }
  return text;
}

std::string StoredFolderText(const std::string& text) {
  // The empty test must come before text[0] is examined for a token.
  if (text.empty() || text[0] == '<' || IsHomeDefaultText(text)) return text;
  // The home folder is expanded first, since "~/" would otherwise be taken as a relative path.
  return FullPathName(ExpandHomeFolder(text));
}

bool ParseFieldValue(EFieldType type, const CIntRange& range, const std::string& text, CFieldValue& value,
                     std::string& error) {
  switch (type) {
    case EFieldType::kSwitch:
      if (text != "0" && text != "1") {
        error = kSwitchRule;
        return false;
      }
      value.m_nValue = text == "1";
      return true;
    case EFieldType::kInteger:
      if (!ParseInt32(text, value.m_nValue)) {
        error = kIntegerRule;
        return false;
      }
      if (!range.Allows(value.m_nValue)) {
        error = "out of range (allowed: " + AllowedValuesText(type, range) + ")";
        return false;
      }
      return true;
    case EFieldType::kDateTime:
      if (!ParseDateTime(text, value.m_dtValue)) {
        error = kDateTimeRule;
        return false;
      }
      return true;
    case EFieldType::kText:
      value.m_strValue = text;
      return true;
    case EFieldType::kFolder:
      // Trimming serves only the test for blank; the text goes on with its outer blanks.
      if (Trim(text, true).empty()) {
        error = kNoFolder;
        return false;
      }
      value.m_strValue = StoredFolderText(text);
      return true;
  }
  return false;
}

bool SplitAssignment(const std::string& assignment, std::string& name, std::string& value) {
  // Later equals signs belong to the value: "X=a=b" gives X and "a=b", and "X=" gives an empty
  // value. The outputs are untouched on failure.
  const size_t equals = assignment.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  name = assignment.substr(0, equals);
  value = assignment.substr(equals + 1);
  return true;
}

}  // namespace ostrivane::cli
