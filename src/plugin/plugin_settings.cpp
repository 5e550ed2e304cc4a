#include "plugin/plugin_settings.h"

#include <utility>

#include "core/str_format.h"
#include "core/text.h"

namespace ostrivane {
namespace {

CPginUser* FindSelection(CPginList& list, const std::string& name) {
  for (CPginUser& selection : list) {
    if (EqualsNoCase(selection.m_strName, name)) return &selection;
  }
  return nullptr;
}

// Asks the plug-in to accept the block of every copy item that lists it, in list
// order; false at the first refusal.
bool EveryItemAccepts(CPginAPI& plugin, const CPluginSettingsPress& press, const std::string& name) {
  const int count = press.list.m_items.GetSize();
  for (int i = 0; i < count; ++i) {
    CPginUser* stored = FindSelection(press.list.m_items.GetAt(i).m_prm.m_pgin, name);
    if (stored && plugin.InputParamOK(press.owner, stored->m_block, i + 1, count) == 0) return false;
  }
  return true;
}

}  // namespace

std::string PluginLineText(const std::string& title, const std::string& name) {
  if (title.empty()) return StrPrintf("  ( %s )", name.c_str());
  return StrPrintf(" %s ( %s )", title.c_str(), name.c_str());
}

EPluginSettingsResult PressPluginSettings(const CPluginSettingsPress& press) {
  if (press.line < 0 || press.line >= press.working.GetSize()) return EPluginSettingsResult::kNotAvailable;
  CPginUser& selection = press.working[press.line];
  CPginAPI* plugin = press.table.At(press.table.Find(selection.m_strName));
  if (!plugin || !plugin->Entries().inputParam) return EPluginSettingsResult::kNotAvailable;
  const int count = press.list.m_items.GetSize();
  if (press.item < 0 || press.item >= count) return EPluginSettingsResult::kNoItem;

  // Deep copies through the plug-in, taken before it may change anything: what a
  // refusal puts back.
  const CPginUser keptSelection = selection;
  if (plugin->InputParam(press.owner, selection.m_block, press.item + 1, count) == 0) {
    selection = keptSelection;
    return EPluginSettingsResult::kCancelled;
  }
  CCopyDirList keptList = press.list;
  if (!EveryItemAccepts(*plugin, press, selection.m_strName)) {
    press.list = std::move(keptList);
    selection = keptSelection;
    return EPluginSettingsResult::kRefused;
  }
  return EPluginSettingsResult::kAccepted;
}

}  // namespace ostrivane
