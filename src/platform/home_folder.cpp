/*
 * Reads the home folder from the environment on each call, keeping no state, and joins it to what
 * follows the tilde.
 */
#include "platform/home_folder.h"

#include "platform/process_paths.h"

namespace ostrivane {

// Trailing slashes go but a lone "/" stays: "/home/u//" gives "/home/u".
std::string HomeFolder() {
  std::string home = EnvironmentValue("HOME");
  if (home.empty() || home[0] != '/') return std::string();
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home;
}

bool IsHomeDefaultText(std::string_view text) {
  return (text.size() == 2 || (text.size() == 3 && text[2] == '\\')) && (text[0] == 'C' || text[0] == 'c') &&
         text[1] == ':';
}

std::string ExpandHomeFolder(std::string_view text) {
  // "~name/x" matches neither form, so it comes back as it is.
  const bool tilde = text == "~" || text.substr(0, 2) == "~/";
  if (!tilde && !IsHomeDefaultText(text)) return std::string(text);
  const std::string home = HomeFolder();
  if (home.empty()) return std::string(text);
  if (!tilde || text.size() == 1) return home;
  // "~/" followed by the rest: the home folder's own "/" is not doubled at the root.
  return (home == "/" ? std::string() : home) + std::string(text.substr(1));
}

}  // namespace ostrivane
