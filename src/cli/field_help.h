#pragma once
// Fields as a person reads them: the label of the control that edits a field, what each
// of its values means on its page, and the whole sheet of one field that `fields NAME`
// prints. The texts come from the label table (settings/field_labels.h).
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "settings/field_labels.h"
#include "settings/field_table.h"

namespace ostrivane::cli {

// The label on one line: the label text, or the texts of the buttons where they are the
// control's only texts; "(no control)" for a value nothing edits (or null).
std::string LabelLine(const CFieldLabel* label);

// The values a field takes, each with what it means on its page: the choices
// (1 "そのまま上書きする"), ticked or unticked for a check box, else the range or the
// form of the value. One entry per line of the field's sheet.
std::vector<std::string> ValueLines(EFieldType type, const CIntRange& range, const CFieldLabel* label);
// The same on one line, the entries separated by ", ".
std::string ValuesLine(EFieldType type, const CIntRange& range, const CFieldLabel* label);

// The label beside a value that show prints: for a choice the text of the chosen button
// after the label, for an attribute mask the boxes its bits stand for.
std::string LabelOfValue(const CFieldLabel* label, EFieldType type, int32_t value);

// What `fields NAME` prints about a field besides its value texts.
struct CFieldSheet {
  const char* name;
  const char* section;  // "item" or "list"
  EFieldType type;
  CIntRange range;
  std::string defaultText;
};
void WriteFieldSheet(const CFieldSheet& sheet, const CFieldLabel* label, std::ostream& out);

}  // namespace ostrivane::cli
