#pragma once
// Field values as ostrivane-cli shows them and reads them from its arguments:
// integers in decimal (read also as 0x hex, for the attribute masks), switches as 0 or
// 1, date-times as "%Y/%m/%d %H:%M:%S", texts as they are, folders made full paths.
// One field is addressed by its name in the field tables, exactly as the code names it
// (m_bDelDst).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/refusal.h"
#include "core/date_time.h"
#include "settings/field_table.h"

namespace ostrivane::cli {

// "integer", "switch", "text", "folder" or "date-time".
const char* FieldTypeName(EFieldType type);
// The values a field of type takes, as a refusal names them ("1, 2 or 3", "0 to
// 1000000", "0 or a sum of 0x4, 0x8"); empty for a text or a date-time.
std::string AllowedValuesText(EFieldType type, const CIntRange& range);

// A text on one line of output: as it is, except that a control character (a line
// break, a tab) is written as \xNN so it cannot break the line.
std::string ShownText(std::string_view text);
// "%Y/%m/%d %H:%M:%S", or "----/--/-- --:--:--" for a value that is not valid.
std::string DateTimeText(const CDateTime& value);

template <class RECORD>
std::string FieldText(const TField<RECORD>& field, const RECORD& record) {
  switch (field.type) {
    case EFieldType::kInteger:
    case EFieldType::kSwitch:
      return std::to_string(field.Int(record));
    case EFieldType::kText:
    case EFieldType::kFolder:
      return ShownText(field.Text(record));
    case EFieldType::kDateTime:
      return DateTimeText(field.Date(record));
  }
  return std::string();
}

// A value read from an argument, ready to be stored in a field of its type.
struct CFieldValue {
  int32_t m_nValue = 0;
  std::string m_strValue;
  CDateTime m_dtValue;
};

// Reads text as a value of type. A switch is 0 or 1; an integer is a whole decimal
// number in the int32 range, or 0x and up to 0x7FFFFFFF in hex, that range allows; a
// date-time is "YYYY/MM/DD HH:MM:SS" naming a real moment; a text is taken as it is; a
// folder must not be blank and is stored as StoredFolderText gives it. False with the
// rule that was broken in error.
bool ParseFieldValue(EFieldType type, const CIntRange& range, const std::string& text, CFieldValue& value,
                     std::string& error);

// A folder text as it is stored: a full path, so that every run finds the same folder
// wherever it starts ("~/" is the home folder). A text that begins with a token, and
// the stored default that stands for the home folder, are kept as they are: the run
// resolves them where it uses them.
std::string StoredFolderText(const std::string& text);

// Splits "FIELD=VALUE" at its first "="; false when there is none or the name is empty.
bool SplitAssignment(const std::string& assignment, std::string& name, std::string& value);

template <class RECORD>
const TField<RECORD>* FindField(const std::vector<TField<RECORD>>& table, std::string_view name) {
  for (const TField<RECORD>& field : table) {
    if (name == field.name) return &field;
  }
  return nullptr;
}

// Stores value into the field of record that table names name. False when table has no
// such field; a value of the wrong type is refused.
template <class RECORD>
bool AssignField(const std::vector<TField<RECORD>>& table, RECORD& record, const std::string& name,
                 const std::string& value) {  // throw CRefusal
  const TField<RECORD>* field = FindField(table, name);
  if (!field) return false;
  CFieldValue parsed;
  std::string error;
  if (!ParseFieldValue(field->type, field->range, value, parsed, error)) {
    throw CRefusal("'" + name + "=" + value + "': " + error);
  }
  switch (field->type) {
    case EFieldType::kInteger:
    case EFieldType::kSwitch:
      field->Int(record) = parsed.m_nValue;
      break;
    case EFieldType::kText:
    case EFieldType::kFolder:
      field->Text(record) = parsed.m_strValue;
      break;
    case EFieldType::kDateTime:
      field->Date(record) = parsed.m_dtValue;
      break;
  }
  return true;
}

}  // namespace ostrivane::cli
