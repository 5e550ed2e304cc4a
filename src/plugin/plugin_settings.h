#pragma once
// What the plug-in page of the copy item settings does with the plug-ins: the text of
// each line of its list, and its settings button, which lets the chosen plug-in edit
// the working block and then every copy item's block of the same plug-in, all or none.
#include <string>

#include "plugin/plugin_table.h"
#include "settings/copy_dir_list.h"

namespace ostrivane {

// The message when the settings button is pressed without a copy item chosen.
constexpr const char kChooseItem[] = "項目を選んでください";

// A line of the page's list: " title ( name )", or "  ( name )" without a title.
std::string PluginLineText(const std::string& title, const std::string& name);

enum class EPluginSettingsResult {
  kNotAvailable,  // no plug-in line chosen, or its plug-in has no settings
  kNoItem,        // no copy item chosen: the front end shows kChooseItem
  kCancelled,     // the plug-in's dialog was cancelled: nothing changed
  kRefused,       // a copy item's plug-in refused: the list and the working block are as before
  kAccepted,      // the settings have changed
};

struct CPluginSettingsPress {
  CPluginTable& table;
  CCopyDirList& list;  // the copy list, whose items' stored blocks the plug-in checks
  CPginList& working;  // the page's working copy of the edited item's selections
  int line = -1;       // the chosen line of the page's list (an index into working)
  int item = -1;       // the copy item chosen in the view's list (0-based)
  void* owner = nullptr;
};

// The settings button. A refusal or a cancel leaves both the copy list and the working
// block as they were before the press.
EPluginSettingsResult PressPluginSettings(const CPluginSettingsPress& press);

}  // namespace ostrivane
