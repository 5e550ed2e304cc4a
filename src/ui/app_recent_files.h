#pragma once
// The recent-file list: the last four settings documents opened or saved, newest first,
// kept in OSTRIVANE.INI under [Recent File List] as File1 to File4 and written whenever
// it changes.
#include <string>
#include <vector>

#include "settings/app_settings.h"

namespace ostrivane::ui {

class CRecentFileList {
 public:
  static constexpr int kSize = 4;
  static constexpr const char* kSection = "Recent File List";

  explicit CRecentFileList(const CAppSettings& settings) : m_settings(settings) {}

  // Reads the list from the settings file.
  void Load();
  // Puts path at the front (taking it out of where it was) and writes the list.
  void Add(const std::string& path);
  // Takes path out (a document that could not be opened) and writes the list.
  void Remove(const std::string& path);
  const std::vector<std::string>& Paths() const { return m_paths; }

 private:
  void Store() const;

  const CAppSettings& m_settings;
  std::vector<std::string> m_paths;
};

}  // namespace ostrivane::ui
