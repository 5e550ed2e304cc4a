#pragma once
// A description of the stored fields of a record: name, type, where the member is, the
// first settings version that stores it and when it matters for the settings
// comparison. One table per record serves storing, reading, comparing, showing and
// editing, so the field list is written down once.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/date_time.h"

namespace ostrivane {

enum class EFieldType { kInteger, kSwitch, kText, kDateTime };

template <class RECORD>
struct TField {
  using Member = std::variant<int32_t RECORD::*, std::string RECORD::*, CDateTime RECORD::*>;
  const char* name;
  EFieldType type;
  Member member;
  int sinceVersion = 0;  // 0: every version stores it
  // For the settings comparison: never compared, or compared only when this says the
  // field matters (null: always compared).
  bool neverCompared = false;
  bool (*mattersWhen)(const RECORD&) = nullptr;

  int32_t& Int(RECORD& r) const { return r.*std::get<int32_t RECORD::*>(member); }
  const int32_t& Int(const RECORD& r) const { return r.*std::get<int32_t RECORD::*>(member); }
  std::string& Text(RECORD& r) const { return r.*std::get<std::string RECORD::*>(member); }
  const std::string& Text(const RECORD& r) const { return r.*std::get<std::string RECORD::*>(member); }
  CDateTime& Date(RECORD& r) const { return r.*std::get<CDateTime RECORD::*>(member); }
  const CDateTime& Date(const RECORD& r) const { return r.*std::get<CDateTime RECORD::*>(member); }
};

// Equal as the settings comparison sees it: texts byte for byte, dates to the second.
template <class RECORD>
bool FieldEquals(const TField<RECORD>& field, const RECORD& a, const RECORD& b) {
  switch (field.type) {
    case EFieldType::kInteger:
    case EFieldType::kSwitch:
      return field.Int(a) == field.Int(b);
    case EFieldType::kText:
      return field.Text(a) == field.Text(b);
    case EFieldType::kDateTime:
      return SameSecond(field.Date(a), field.Date(b));
  }
  return false;
}

}  // namespace ostrivane
