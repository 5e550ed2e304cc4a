/*
 * Keeps the list in memory and rewrites the stored keys after a change, while Load tidies what it
 * reads without writing it back.
 */
#include "ui/app_recent_files.h"

#include <algorithm>

#include "core/str_format.h"

namespace ostrivane::ui {
namespace {

std::string Key(int index) { return StrPrintf("File%d", index + 1); }

}  // namespace

void CRecentFileList::Load() {
  m_paths.clear();
  for (int i = 0; i < kSize; ++i) {
    std::string path = m_settings.ReadString(kSection, Key(i));
    // Gaps and repeats are dropped, so File1=a, File2 empty, File3=a, File4=b loads as a, b.
    if (!path.empty() && std::find(m_paths.begin(), m_paths.end(), path) == m_paths.end()) {
      m_paths.push_back(std::move(path));
    }
  }
}

void CRecentFileList::Add(const std::string& path) {
  if (path.empty()) return;
  std::erase(m_paths, path);
  m_paths.insert(m_paths.begin(), path);
  if (m_paths.size() > static_cast<size_t>(kSize)) m_paths.resize(kSize);
  Store();
}

void CRecentFileList::Remove(const std::string& path) {
  if (std::erase(m_paths, path) > 0) Store();
}

// Failures to write the settings file are passed over: the list stays right in memory.
void CRecentFileList::Store() const {
  // Goes through all four keys, so that those past the end of the list are deleted and a removed
  // path does not come back on Load.
  for (int i = 0; i < kSize; ++i) {
    if (i < static_cast<int>(m_paths.size())) {
      (void)m_settings.WriteString(kSection, Key(i), m_paths[static_cast<size_t>(i)]);
    } else {
      (void)m_settings.DeleteKey(kSection, Key(i));
    }
  }
}

}  // namespace ostrivane::ui
