/*
 * Works out folders from /proc/self/exe, the environment, fixed fallbacks and getcwd. Nothing is
 * cached, so each call reflects the state at that moment. The executable's path feeds the title,
 * the library folder and one of the choices in SettingsFolder, which is the one public function
 * here that creates folders.
 */
#include "platform/process_paths.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "core/lexical_path.h"
#include "core/text.h"

namespace ostrivane {
namespace {

std::string WithoutTrailingSlash(std::string path) {
  StripTrailingBackslash(path);
  return path;
}

// "/opt/x/prog" gives "/opt/x" and "/prog" gives "/". A path without a slash gives ".", and so
// does the empty path that ExecutablePath returns on failure.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Creates each prefix in turn, parents first: "/a/b" makes "/a", then "/a/b". Starting at 1 skips
// the leading slash. Results are ignored because folders that already exist fail with EEXIST, so
// callers are not told of other failures either.
void CreateFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0700);
  }
}

}  // namespace

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string ExecutablePath() {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return std::string();
  return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string ExecutableFolder() { return FolderOf(ExecutablePath()); }

std::string ExecutableTitle() {
  std::string name = LastComponent(ExecutablePath());
  const size_t dot = name.rfind('.');
  // Only the last extension goes, and a leading dot is kept: "tool.v2.bin" becomes "tool.v2",
  // while ".tool" stays whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::string ProgramLibraryFolder() {
  const std::string program = ExecutableFolder();
  // A program in /usr/bin gets /usr/lib/ostrivane if that is a folder; in all other cases the
  // program's own folder is used.
  if (LastComponent(program) == "bin") {
    const std::string installed = JoinPath(ParentPath(program), "lib/ostrivane");
    struct stat info {};
    if (::stat(installed.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return installed;
  }
  return program;
}

std::string SettingsFolder() {
  std::string home = EnvironmentValue("OSTRIVANE_HOME");
  if (!home.empty()) {
    home = WithoutTrailingSlash(home);
    CreateFolders(home);
    return home;
  }
  const std::string programFolder = ExecutableFolder();
  if (!programFolder.empty() && access(programFolder.c_str(), W_OK) == 0) return programFolder;
  std::string config = EnvironmentValue("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is treated as unset, since its meaning would change with the
  // current folder.
  if (config.empty() || config[0] != '/') config = EnvironmentValue("HOME") + "/.config";
  const std::string folder = WithoutTrailingSlash(config) + "/ostrivane";
  CreateFolders(folder);
  return folder;
}

std::string TempFolder() {
  std::string tmp = EnvironmentValue("TMPDIR");
  if (tmp.empty()) tmp = "/tmp";
  return WithoutTrailingSlash(tmp);
}

std::string SystemFolder() { return "/usr/share/sounds"; }

std::string CurrentFolder() {
  std::vector<char> buffer(PATH_MAX + 1);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    // Only ERANGE means the buffer was too small and is worth a retry with twice the size. Other
    // failures, such as a current folder that has been deleted, give "/".
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace ostrivane
