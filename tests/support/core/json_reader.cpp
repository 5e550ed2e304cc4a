/*
 * Parses by recursive descent: ParseJson resets the result and hands the text to a CReader, whose
 * m_pos only moves forward while ReadValue picks a reader by the first byte and is called again
 * for array items and object members. A failure travels back up as false, and the value may then
 * be partly filled. Lookups that find nothing return a shared null value, so a chain of [] works
 * without checks at each step.
 */
#include "support/json_reader.h"

#include <cstdlib>

namespace ostrivane::test {
namespace {

// Both [] operators return a reference to this object on a miss, so it has to outlive every call.
const CJsonValue kNullValue;

// Keeps only a view of the text, which must stay alive and unchanged while reading.
class CReader {
 public:
  explicit CReader(std::string_view text) : m_text(text) {}

  bool ReadDocument(CJsonValue& value) {
    SkipBlanks();
    if (!ReadValue(value, 0)) return false;
    SkipBlanks();
    return m_pos == m_text.size() || Fail("text after the value");
  }
  const std::string& Error() const { return m_error; }

 private:
  bool Fail(const std::string& what) {
    // The first message wins, because callers may fail again on the way out: a bad digit in the
    // second half of a surrogate pair stays "hex digit expected", although ReadEscape then reports
    // a lone high surrogate.
    if (m_error.empty()) m_error = what + " at byte " + std::to_string(m_pos);
    return false;
  }
  void SkipBlanks() {
    while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' ||
                                     m_text[m_pos] == '\r')) {
      ++m_pos;
    }
  }
  bool Take(char c) {
    if (m_pos < m_text.size() && m_text[m_pos] == c) {
      ++m_pos;
      return true;
    }
    return false;
  }
  bool TakeWord(std::string_view word) {
    // Near the end substr gives a shorter piece, which compares unequal, so a cut-off "tru" is no
    // match and m_pos stays put.
    if (m_text.substr(m_pos, word.size()) != word) return false;
    m_pos += word.size();
    return true;
  }

  bool ReadValue(CJsonValue& value, int depth) {
    // Bounds the recursion, and with it the stack. The outermost value has depth 0, so 65 nested
    // arrays still pass if the innermost is empty, while a value inside that one fails.
    if (depth > 64) return Fail("nesting too deep");
    if (m_pos >= m_text.size()) return Fail("value expected");
    switch (m_text[m_pos]) {
      case '{':
        return ReadObject(value, depth);
      case '[':
        return ReadArray(value, depth);
      case '"':
        value.kind = CJsonValue::EKind::kString;
        return ReadString(value.text);
      default:
        break;
    }
    // No kind is set for null: the value arrives freshly constructed, and kNull is its default.
    if (TakeWord("null")) return true;
    for (const bool word : {true, false}) {
      if (!TakeWord(word ? "true" : "false")) continue;
      value.kind = CJsonValue::EKind::kBool;
      value.boolean = word;
      return true;
    }
    return ReadNumber(value);
  }

  bool ReadNumber(CJsonValue& value) {
    const size_t start = m_pos;
    Take('-');
    // A leading 0 ends the integer part. In "012" the number is 0, and the "12" left over makes
    // the caller fail.
    if (Take('0')) {
    } else if (!Digits()) {
      return Fail("value expected");
    }
    if (Take('.') && !Digits()) return Fail("digits expected");
    if (Take('e') || Take('E')) {
      if (!Take('+')) Take('-');
      if (!Digits()) return Fail("digits expected");
    }
    value.kind = CJsonValue::EKind::kNumber;
    // strtod needs a terminated string, which a view does not promise, hence the copy. It runs
    // only after the grammar has been checked, since it would also take forms that JSON forbids,
    // such as "0x10" or "inf".
    value.number = std::strtod(std::string(m_text.substr(start, m_pos - start)).c_str(), nullptr);
    return true;
  }
  bool Digits() {
    const size_t start = m_pos;
    while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') ++m_pos;
    return m_pos > start;
  }

  bool ReadHex4(unsigned& code) {
    if (m_pos + 4 > m_text.size()) return Fail("four hex digits expected");
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = m_text[m_pos++];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) return Fail("hex digit expected");
      code = code * 16 + static_cast<unsigned>(digit);
    }
    return true;
  }
  // Puts the top bits in the lead byte and six bits in each byte after it: 0x20AC becomes E2 82
  // AC.
  static void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  bool ReadEscape(std::string& out) {
    if (m_pos >= m_text.size()) return Fail("escape expected");
    const char c = m_text[m_pos++];
    static const std::string_view kSimple = "\"\\/bfnrt";
    // Runs parallel to kSimple: 'n' is at index 5 there, and index 5 here is the line feed.
    static const std::string_view kMeaning = "\"\\/\b\f\n\r\t";
    if (const size_t at = kSimple.find(c); at != std::string_view::npos) {
      out += kMeaning[at];
      return true;
    }
    if (c != 'u') return Fail("unknown escape");
    unsigned code = 0;
    if (!ReadHex4(code)) return false;
    if (code >= 0xDC00 && code <= 0xDFFF) return Fail("lone low surrogate");
    if (code >= 0xD800 && code <= 0xDBFF) {
      unsigned low = 0;
      if (!TakeWord("\\u") || !ReadHex4(low) || low < 0xDC00 || low > 0xDFFF) return Fail("lone high surrogate");
      // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(out, code);
    return true;
  }
  // The bytes of one valid UTF-8 character at the reading position.
  bool ReadUtf8(std::string& out) {
    const unsigned char lead = static_cast<unsigned char>(m_text[m_pos]);
    // Length 0 marks bytes that cannot start a character: 80 to BF only continue one, C0 and C1
    // could only begin an overlong form, and F5 upwards would lie beyond 0x10FFFF.
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || m_pos + length > m_text.size()) return Fail("no UTF-8");
    // The shift leaves just the data bits of the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four.
    unsigned code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
      const unsigned char trail = static_cast<unsigned char>(m_text[m_pos + i]);
      if ((trail & 0xC0) != 0x80) return Fail("no UTF-8");
      code = (code << 6) | (trail & 0x3F);
    }
    // Indexed by length, the smallest code that needs that many bytes. It catches overlong forms
    // that the lead byte lets through: E0 80 80 decodes to 0, below 0x800.
    const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return Fail("no UTF-8");
    out.append(m_text.substr(m_pos, length));
    m_pos += length;
    return true;
  }
  bool ReadString(std::string& out) {
    ++m_pos;  // the opening quote
    for (;;) {
      if (m_pos >= m_text.size()) return Fail("unterminated string");
      // Unsigned, because as a signed char a byte from 0x80 up would be negative and be taken for
      // a control character below.
      const unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
      if (c == '"') {
        ++m_pos;
        return true;
      }
      if (c < 0x20) return Fail("control character in a string");
      if (c == '\\') {
        ++m_pos;
        if (!ReadEscape(out)) return false;
      } else if (!ReadUtf8(out)) {
        return false;
      }
    }
  }

  bool ReadArray(CJsonValue& value, int depth) {
    ++m_pos;
    value.kind = CJsonValue::EKind::kArray;
    SkipBlanks();
    // An empty array is accepted only here, before the loop. After a comma a value must follow, so
    // "[1,]" fails with "value expected".
    if (Take(']')) return true;
    for (;;) {
      SkipBlanks();
      // The item is read in place. The reference stays good because the nested call adds to the
      // item's own vectors, not to this one.
      value.items.emplace_back();
      if (!ReadValue(value.items.back(), depth + 1)) return false;
      SkipBlanks();
      if (Take(']')) return true;
      if (!Take(',')) return Fail("',' or ']' expected");
    }
  }
  bool ReadObject(CJsonValue& value, int depth) {
    ++m_pos;
    value.kind = CJsonValue::EKind::kObject;
    SkipBlanks();
    if (Take('}')) return true;
    for (;;) {
      SkipBlanks();
      if (m_pos >= m_text.size() || m_text[m_pos] != '"') return Fail("key expected");
      std::string key;
      if (!ReadString(key)) return false;
      SkipBlanks();
      if (!Take(':')) return Fail("':' expected");
      SkipBlanks();
      // Duplicate keys are not refused; each is kept as a member of its own, in text order.
      value.members.emplace_back(std::move(key), CJsonValue());
      if (!ReadValue(value.members.back().second, depth + 1)) return false;
      SkipBlanks();
      if (Take('}')) return true;
      if (!Take(',')) return Fail("',' or '}' expected");
    }
  }

  std::string_view m_text;
  size_t m_pos = 0;
  std::string m_error;
};

}  // namespace

const CJsonValue& CJsonValue::operator[](const std::string& key) const {
  // The first match wins, so a later duplicate can be reached only through members. A value that
  // is no object has no members and gives null.
  for (const auto& [name, member] : members) {
    if (name == key) return member;
  }
  return kNullValue;
}

const CJsonValue& CJsonValue::operator[](size_t index) const { return index < items.size() ? items[index] : kNullValue; }

bool CJsonValue::Has(const std::string& key) const {
  for (const auto& member : members) {
    if (member.first == key) return true;
  }
  return false;
}

bool ParseJson(std::string_view text, CJsonValue& value, std::string& error) {
  // Clears what an earlier parse left, since the readers append to text, items and members.
  value = CJsonValue();
  CReader reader(text);
  if (reader.ReadDocument(value)) return true;
  error = reader.Error();
  return false;
}

}  // namespace ostrivane::test
