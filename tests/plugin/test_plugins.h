#pragma once
// The plug-ins built for the tests (test_plugin.c), and a fresh folder holding the ones
// a test wants, for the host (or a copy of ostrivane-cli) to find there.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace ostrivane::test {

inline std::string TestPluginPath(const std::string& name) {
  return std::string(OSTRIVANE_TEST_PLUGIN_DIR) + "/" + name + ".osv";
}

// Copies the named test plug-ins into folder (which it creates).
inline void PlaceTestPlugins(const std::string& folder, const std::vector<std::string>& names) {
  ::mkdir(folder.c_str(), 0755);
  for (const std::string& name : names) WriteFileBytes(folder + "/" + name + ".osv", ReadFileBytes(TestPluginPath(name)));
}

}  // namespace ostrivane::test
