/*
 * Builds compact JSON by appending to one string. The writer's calls go through StartValue, except
 * the closing ones, and it decides from m_bAfterKey and the top of m_empty whether a comma is due.
 * Callers give a Key before each value of an object and close what they opened in reverse order;
 * the writer does not check either.
 */
#include "cli/json_text.h"

#include "core/str_format.h"
#include "core/text.h"

namespace ostrivane::cli {

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (size_t i = 0; i < text.size();) {
    // The loop advances by this length, so it must be at least 1. A longer one marks a whole UTF-8
    // character, copied unchanged; a byte from 0x80 up with length 1 is a stray one.
    const size_t length = CharLengthAt(text, i);
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (length > 1) {
      json.append(text.substr(i, length));
    } else if (c >= 0x80) {
      json += "\\ufffd";
    } else if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c == '\n') {
      json += "\\n";
    } else if (c == '\r') {
      json += "\\r";
    } else if (c == '\t') {
      json += "\\t";
    } else if (c < 0x20) {
      json += StrPrintf("\\u%04x", c);
    } else {
      json += static_cast<char>(c);
    }
    i += length;
  }
  json += '"';
  return json;
}

void CJsonWriter::StartValue() {
  // The comma was already placed before the key, so the value after it takes none. For two members
  // the text grows as {"a":1,"b":2, with the comma written by the second Key.
  if (m_bAfterKey) {
    m_bAfterKey = false;
    return;
  }
  if (!m_empty.empty()) {
    if (!m_empty.back()) m_text += ',';
    m_empty.back() = false;
  }
}

CJsonWriter& CJsonWriter::Open(char bracket) {
  // The comma belongs to the enclosing object or array, so StartValue must run before the new
  // level is pushed.
  StartValue();
  m_text += bracket;
  m_empty.push_back(true);
  return *this;
}

CJsonWriter& CJsonWriter::Close(char bracket) {
  m_text += bracket;
  if (!m_empty.empty()) m_empty.pop_back();
  return *this;
}

CJsonWriter& CJsonWriter::BeginObject() { return Open('{'); }
CJsonWriter& CJsonWriter::EndObject() { return Close('}'); }
CJsonWriter& CJsonWriter::BeginArray() { return Open('['); }
CJsonWriter& CJsonWriter::EndArray() { return Close(']'); }

CJsonWriter& CJsonWriter::Key(std::string_view key) {
  StartValue();
  m_text += JsonString(key);
  m_text += ':';
  // Set after StartValue, which would otherwise clear it; the next value consumes it.
  m_bAfterKey = true;
  return *this;
}

CJsonWriter& CJsonWriter::String(std::string_view text) {
  StartValue();
  m_text += JsonString(text);
  return *this;
}

CJsonWriter& CJsonWriter::Number(int64_t number) {
  StartValue();
  m_text += std::to_string(number);
  return *this;
}

CJsonWriter& CJsonWriter::Bool(bool value) {
  StartValue();
  m_text += value ? "true" : "false";
  return *this;
}

CJsonWriter& CJsonWriter::Null() {
  StartValue();
  m_text += "null";
  return *this;
}

}  // namespace ostrivane::cli
