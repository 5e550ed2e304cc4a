#pragma once
// JSON text for monitoring scripts: a string escaper and a small writer of one value.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrivane::cli {

// text as a JSON string, in double quotes: a quote, a backslash and every control
// character escaped (\n, \t, \u001b, ...), every byte that is not part of valid UTF-8
// (a name from a Latin-1 or CP932 file system) as \ufffd, everything else as it is.
std::string JsonString(std::string_view text);

// Writes one JSON value as compact text. Values go into the innermost open object or
// array; in an object each value follows its Key. The commas are the writer's.
class CJsonWriter {
 public:
  CJsonWriter& BeginObject();
  CJsonWriter& EndObject();
  CJsonWriter& BeginArray();
  CJsonWriter& EndArray();
  CJsonWriter& Key(std::string_view key);
  CJsonWriter& String(std::string_view text);
  CJsonWriter& Number(int64_t number);
  CJsonWriter& Bool(bool value);
  CJsonWriter& Null();

  const std::string& Text() const { return m_text; }

 private:
  // Starts a value: a comma when it is not the first of its array or object.
  void StartValue();
  CJsonWriter& Open(char bracket);
  CJsonWriter& Close(char bracket);

  std::string m_text;
  std::vector<bool> m_empty;  // per open object or array: nothing written into it yet
  bool m_bAfterKey = false;
};

}  // namespace ostrivane::cli
