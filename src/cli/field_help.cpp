/*
 * Turns an entry of the label table into text for a person: a label on one line, the list of
 * allowed values, the meaning of one value, or the whole sheet of a field. The public functions
 * share the helpers above them, which flatten line breaks, format choices and join parts. No state
 * is kept between calls, and a null label is accepted by each public function. Choices of a mask
 * are matched bit by bit, other choices by equality.
 */
#include "cli/field_help.h"

#include <ostream>

#include "cli/field_text.h"
#include "core/str_format.h"

namespace ostrivane::cli {
namespace {

constexpr const char* kNoControl = "(no control)";
// The width of the names of a field's sheet ("description: ").
constexpr size_t kSheetIndent = 13;

// Decides how a choice's value is read: as a bit of a mask for these two controls, as a whole
// number for the rest. ChoiceText and MeaningOf both ask here, so the listed values and the
// explained ones agree.
bool IsBitChoice(const CFieldLabel& label) {
  return label.control == EFieldControl::kSkipBoxes || label.control == EFieldControl::kThreeStateBoxes;
}

// A text of the pages on one line: a line break becomes a blank.
std::string OneLine(const char* text) {
  // The text must not be null; LabelLine therefore tests label->label before it calls this.
  std::string line = text;
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
  return line;
}

std::string Join(const std::vector<std::string>& parts, const char* separator) {
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : separator) + part;
  return joined;
}

// 1 "そのまま上書きする", or 0x4 "不可視ファイルも削除する" unticked.
std::string ChoiceText(const CFieldLabel& label, const CFieldChoice& choice) {
  std::string text = IsBitChoice(label) ? StrPrintf("0x%X", choice.value) : std::to_string(choice.value);
  text += " \"" + OneLine(choice.text) + "\"";
  if (choice.state) text += std::string(" ") + choice.state;
  return text;
}

// The texts of the choices, each once, in the page's order.
std::string ChoiceTexts(const CFieldLabel& label) {
  std::vector<std::string> texts;
  for (const CFieldChoice& choice : label.choices) {
    const std::string text = OneLine(choice.text);
    // Choices that differ only in value or state share a text, so a box listed once per state is
    // named once. The linear search keeps the page's order.
    bool seen = false;
    for (const std::string& earlier : texts) seen = seen || earlier == text;
    if (!seen) texts.push_back(text);
  }
  return Join(texts, " / ");
}

// What value stands for on the page: the chosen button, or the boxes of its bits.
std::string MeaningOf(const CFieldLabel& label, int32_t value) {
  std::vector<std::string> parts;
  for (const CFieldChoice& choice : label.choices) {
    // A mask can match several choices: with bits 0x2 and 0x4 in the table, 0x6 gives both texts,
    // joined by a comma. A mask of 0 matches nothing, and the empty result sends LabelOfValue back
    // to the plain label.
    if (IsBitChoice(label) ? (value & choice.value) != 0 : value == choice.value) {
      parts.push_back(OneLine(choice.text) + (choice.state ? std::string(" ") + choice.state : ""));
    }
  }
  return Join(parts, ", ");
}

const char* PageText(const CFieldLabel* label) {
  // Null has to be ruled out first, as the later lines read label->page.
  if (!label || label->page == EFieldPage::kNone) return "none";
  if (label->page == EFieldPage::kMainView) return "main window, under the copy list";
  return FieldPageCaption(label->page);
}

const char* ControlText(const CFieldLabel* label) {
  // A null label is treated as kNone, which leaves the switch and shares the text below it.
  switch (label ? label->control : EFieldControl::kNone) {
    case EFieldControl::kEdit: return "edit";
    case EFieldControl::kCheckBox: return "check box";
    case EFieldControl::kRadioButtons: return "radio buttons";
    case EFieldControl::kDateEdits: return "six edits: 年 月 日 時 分 秒";
    case EFieldControl::kSkipBoxes: return "check boxes; a ticked box clears its bit";
    case EFieldControl::kThreeStateBoxes: return "three-state check boxes";
    case EFieldControl::kWorkFolderDialog: return "the work folder dialog (変更...)";
    case EFieldControl::kPluginList: return "check list of plug-ins";
    case EFieldControl::kNone: break;
  }
  return "none: the program sets it";
}

// One "name: value" line of a sheet; a value of several lines continues indented.
void SheetLine(std::ostream& out, const char* name, const std::vector<std::string>& lines) {
  const std::string head = std::string(name) + ":";
  for (size_t i = 0; i < lines.size(); ++i) {
    out << (i == 0 ? head : std::string());
    // The first line pads what the name leaves of the indent: "type:" has 5 characters and gets 8
    // blanks, "description:" has 12 and gets 1. A head longer than kSheetIndent would wrap the
    // unsigned subtraction, so a longer name needs a wider indent. Empty lines get no padding,
    // hence no trailing blanks.
    if (!lines[i].empty()) out << std::string(kSheetIndent - (i == 0 ? head.size() : 0), ' ') << lines[i];
    out << '\n';
  }
}

std::vector<std::string> LabelLines(const CFieldLabel* label) {
  // Without a label text the sheet shows the same single line as LabelLine: the button texts or
  // "(no control)".
  if (!label || !label->label) return {LabelLine(label)};
  std::vector<std::string> lines;
  std::string text = label->label;
  // Each pass cuts the text up to and including one line break. The piece after the last break is
  // added below the loop, so a text without breaks still gives one line.
  for (size_t end; (end = text.find('\n')) != std::string::npos; text.erase(0, end + 1)) {
    lines.push_back(text.substr(0, end));
  }
  lines.push_back(text);
  return lines;
}

}  // namespace

std::string LabelLine(const CFieldLabel* label) {
  if (!label || label->control == EFieldControl::kNone) return kNoControl;
  return label->label ? OneLine(label->label) : ChoiceTexts(*label);
}

std::vector<std::string> ValueLines(EFieldType type, const CIntRange& range, const CFieldLabel* label) {
  std::vector<std::string> lines;
  // Choices go before the type: an integer or a switch that has them lists their texts instead of
  // its range or "0 unticked", "1 ticked".
  if (label && !label->choices.empty()) {
    for (const CFieldChoice& choice : label->choices) lines.push_back(ChoiceText(*label, choice));
    return lines;
  }
  switch (type) {
    case EFieldType::kSwitch: return {"0 unticked", "1 ticked"};
    case EFieldType::kInteger: return {AllowedValuesText(type, range)};
    case EFieldType::kText: return {"any text"};
    case EFieldType::kFolder: return {"a folder"};
    case EFieldType::kDateTime: return {"YYYY/MM/DD HH:MM:SS"};
  }
  return lines;
}

std::string ValuesLine(EFieldType type, const CIntRange& range, const CFieldLabel* label) {
  return Join(ValueLines(type, range, label), ", ");
}

std::string LabelOfValue(const CFieldLabel* label, EFieldType type, int32_t value) {
  const bool integer = type == EFieldType::kInteger || type == EFieldType::kSwitch;
  // Only integers and switches are looked up. For other types show passes 0 as the value, which
  // could otherwise match a choice whose value is 0.
  const std::string meaning = label && integer ? MeaningOf(*label, value) : std::string();
  if (meaning.empty()) return LabelLine(label);
  return label->label ? OneLine(label->label) + ": " + meaning : meaning;
}

// The label may be null: page and control then say "none", and the description line has only its
// name.
void WriteFieldSheet(const CFieldSheet& sheet, const CFieldLabel* label, std::ostream& out) {
  SheetLine(out, "name", {sheet.name});
  SheetLine(out, "section", {sheet.section});
  SheetLine(out, "type", {FieldTypeName(sheet.type)});
  SheetLine(out, "default", {sheet.defaultText});
  SheetLine(out, "page", {PageText(label)});
  SheetLine(out, "control", {ControlText(label)});
  SheetLine(out, "label", LabelLines(label));
  SheetLine(out, "values", ValueLines(sheet.type, sheet.range, label));
  SheetLine(out, "description", {label ? label->summary : ""});
}

}  // namespace ostrivane::cli
