#pragma once
// What a person meets of each stored field: the page that edits it, the text on that page
// that names its control, what each of its values stands for there, and one line on what
// the field does. Plain data beside the field tables (prm_fields.h), so every front end
// names a field the way the options pages do.
#include <cstdint>
#include <string_view>
#include <vector>

namespace ostrivane {

// Where a field is edited: the editing area under the copy list, one of the eleven tab
// pages in tab order, or the completion settings sheet.
enum class EFieldPage {
  kNone,  // nothing edits the field
  kMainView,
  kGeneral,
  kExtended1,
  kExtended2,
  kOverwrite,
  kDelete,
  kAttributes,
  kPack,
  kGenerations,
  kErrors,
  kLog,
  kPlugins,
  kFinish,
};

// The kind of control that edits a field.
enum class EFieldControl {
  kNone,         // nothing: the program sets it
  kEdit,         // a text, folder or number edit
  kCheckBox,     // ticked is 1
  kRadioButtons, // one button per value
  kDateEdits,    // six number edits: year, month, day, hour, minute, second
  kSkipBoxes,    // one check box per attribute bit; a ticked box clears its bit
  kThreeStateBoxes,   // one three-state box per attribute: on, off or left as it is
  kWorkFolderDialog,  // shown read-only; "変更..." opens the work folder dialog
  kPluginList,   // the check list of plug-ins
};

// One value of a field as its page offers it.
struct CFieldChoice {
  int32_t value;
  const char* text;             // the text of the button or box that stands for value
  const char* state = nullptr;  // for a box: the state that gives value ("unticked")
};

struct CFieldLabel {
  const char* name;
  EFieldPage page;
  EFieldControl control;
  // The text on the page that names the control: its own text, or for an edit without
  // one the text beside it or of the button that enables it. Null where the buttons of
  // the choices are the control's only texts, and where nothing edits the field.
  const char* label;
  const char* summary;  // what the field does, in one line of English
  std::vector<CFieldChoice> choices;  // in the order the page shows them
};

// The caption of the tab or sheet ("一般", "ぷらすα設定"); null for the main view and for
// kNone, which have none.
const char* FieldPageCaption(EFieldPage page);

// Every field of the copy list, a copy item and its option block, and the values a
// settings document holds besides them (the last completed run, the plug-ins).
const std::vector<CFieldLabel>& FieldLabels();
// The entry of the field named name, or null.
const CFieldLabel* FindFieldLabel(std::string_view name);

}  // namespace ostrivane
