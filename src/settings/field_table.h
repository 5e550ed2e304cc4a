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

// kFolder is a text that names a folder: it is stored and compared as any text, and
// whoever enters one makes it a full path.
enum class EFieldType { kInteger, kSwitch, kText, kFolder, kDateTime };

// The values an integer option may hold: a span of numbers, or any sum of some bits (an
// attribute mask). A stored value outside them is mended when it is read: a span gives
// the value its options page would show for it, a mask drops the bits it does not know.
// So no run ever meets a mode the options do not define.
struct CIntRange {
  enum class EKind { kAny, kSpan, kBits };
  EKind kind = EKind::kAny;
  int32_t low = 0;
  int32_t high = 0;     // kBits: the bits allowed
  int32_t outside = 0;  // kSpan: what a stored value outside low..high reads as

  constexpr bool Allows(int32_t value) const {
    switch (kind) {
      case EKind::kSpan:
        return value >= low && value <= high;
      case EKind::kBits:
        return (value & ~high) == 0;
      case EKind::kAny:
        break;
    }
    return true;
  }
  constexpr int32_t Mend(int32_t value) const {
    if (Allows(value)) return value;
    return kind == EKind::kBits ? (value & high) : outside;
  }
};

constexpr CIntRange SpanRange(int32_t low, int32_t high, int32_t outside) {
  return CIntRange{CIntRange::EKind::kSpan, low, high, outside};
}
constexpr CIntRange BitsRange(int32_t bits) { return CIntRange{CIntRange::EKind::kBits, 0, bits, 0}; }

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
  CIntRange range{};  // integers only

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
    case EFieldType::kFolder:
      return field.Text(a) == field.Text(b);
    case EFieldType::kDateTime:
      return SameSecond(field.Date(a), field.Date(b));
  }
  return false;
}

}  // namespace ostrivane
