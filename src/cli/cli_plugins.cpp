/*
 * Merges two sources of plug-ins, those the host loaded and those the keeper collected from a
 * document, into one sorted list of names. That list is empty until FinishCollecting runs, so
 * loading and collecting come first. Positions handed out afterwards refer to the sorted list.
 */
#include "cli/cli_plugins.h"

#include <algorithm>

#include "core/text.h"

namespace ostrivane::cli {

void CCliPlugins::Load(const std::string& folder, IClock& clock) {
  m_strLoadFailure.clear();
  if (!m_host.LoadFolder(folder, clock, m_strLoadFailure)) return;
  m_strLoadFailure.clear();
}

void CCliPlugins::FinishCollecting() {
  m_keeper.FinishCollecting();
  m_names.clear();
  for (int i = 0; i < m_host.GetCount(); ++i) m_names.push_back(m_host.GetNameAt(i));
  for (int i = 0; i < m_keeper.GetCount(); ++i) {
    // A plug-in that is both loaded and collected is listed once, through the host.
    if (m_host.Find(m_keeper.GetNameAt(i)) < 0) m_names.push_back(m_keeper.GetNameAt(i));
  }
  std::stable_sort(m_names.begin(), m_names.end(),
                   [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
}

std::string CCliPlugins::GetNameAt(int position) const {
  if (position < 0 || position >= GetCount()) return std::string();
  return m_names[static_cast<size_t>(position)];
}

int CCliPlugins::Find(std::string_view name) const {
  for (size_t i = 0; i < m_names.size(); ++i) {
    if (EqualsNoCase(m_names[i], name)) return static_cast<int>(i);
  }
  return -1;
}

IPluginBlocks* CCliPlugins::GetBlocksAt(int position) {
  const std::string name = GetNameAt(position);
  if (name.empty()) return nullptr;
  // Sorting detached the position from both sources, so the name is looked up again, in the host
  // first.
  const int loaded = m_host.Find(name);
  if (loaded >= 0) return m_host.GetBlocksAt(loaded);
  return m_keeper.GetBlocksAt(m_keeper.Find(name));
}

}  // namespace ostrivane::cli
