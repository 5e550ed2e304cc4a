#pragma once
// A strict reader of JSON text (RFC 8259), for tests that check what a program prints
// for monitoring scripts: a text it accepts is one that any JSON parser accepts.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrivane::test {

struct CJsonValue {
  enum class EKind { kNull, kBool, kNumber, kString, kArray, kObject };
  EKind kind = EKind::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;  // a string's contents, in UTF-8
  std::vector<CJsonValue> items;
  std::vector<std::pair<std::string, CJsonValue>> members;  // in their order

  bool IsNull() const { return kind == EKind::kNull; }
  // The member named key of an object (a null value when there is none).
  const CJsonValue& operator[](const std::string& key) const;
  // An array's item at index (a null value past its end).
  const CJsonValue& operator[](size_t index) const;
  bool Has(const std::string& key) const;
};

// Reads text as one JSON value with nothing but white space around it; false with
// error telling where it went wrong.
bool ParseJson(std::string_view text, CJsonValue& value, std::string& error);

}  // namespace ostrivane::test
