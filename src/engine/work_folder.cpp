#include "engine/work_folder.h"

#include <cerrno>

#include "core/lexical_path.h"
#include "platform/file_ops.h"
#include "platform/home_folder.h"
#include "platform/split_path.h"
#include "settings/app_settings.h"

namespace ostrivane {
namespace {

// How often a work folder name is tried again when another process takes it between
// the search for a free name and its creation.
constexpr int kCreateAttempts = 100;

}  // namespace

std::string WorkBase(int32_t kind, const std::string& chosen, const CAppSettings& settings) {
  if (kind == 2) return settings.SettingsFolder();
  if (kind == 3) return FullPathName(ExpandHomeFolder(chosen));
  return settings.TempFolder();
}

bool CreateWorkFolder(const std::string& base, const char* pattern, CWorkFolders& folders, std::string& path) {
  path = JoinPath(base, pattern);
  for (int attempt = 0; !base.empty() && attempt < kCreateAttempts; ++attempt) {
    if (!UniqueNumberedPath(base, pattern, path)) return false;
    int error = 0;
    if (folders.CreateAndRemember(path, &error)) return true;
    if (error != EEXIST) return false;
  }
  return false;
}

}  // namespace ostrivane
