/*
 * Treats paths as plain text split at "/". LexicalFullPath folds the current folder, for a
 * relative path only, and then the path itself onto one list of components, and builds the result
 * from what is left. The other functions search for slashes directly and leave "." and ".." alone,
 * so callers that need these resolved call LexicalFullPath first.
 */
#include "core/lexical_path.h"

#include <vector>

namespace ostrivane {
namespace {

// Folds the components of text onto parts.
void FoldComponents(std::string_view text, std::vector<std::string_view>& parts) {
  size_t pos = 0;
  // The bound includes text.size(), so an empty text or a trailing "/" yields one last empty
  // component, which is dropped below.
  while (pos <= text.size()) {
    size_t end = text.find('/', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(pos, end - pos);
    if (part == "..") {
      // With "/a/b" already folded, "../x" removes "b" and gives "/a/x"; with no parts left, ".."
      // has no effect.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = end + 1;
  }
}

}  // namespace

std::string LexicalFullPath(std::string_view path, std::string_view currentFolder) {
  if (path.empty()) return std::string();
  // The parts are views into path and currentFolder, not copies.
  std::vector<std::string_view> parts;
  if (path.front() != '/') FoldComponents(currentFolder, parts);
  FoldComponents(path, parts);
  if (parts.empty()) return "/";
  std::string full;
  for (const std::string_view part : parts) {
    full += '/';
    full += part;
  }
  return full;
}

std::string ParentPath(std::string_view fullPath) {
  const size_t slash = fullPath.rfind('/');
  if (slash == std::string_view::npos || fullPath == "/") return std::string();
  return slash == 0 ? std::string("/") : std::string(fullPath.substr(0, slash));
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  if (name.empty()) return std::string(folder);
  // A folder of slashes alone is the root: nothing of it is kept, and the one "/" of
  // the join makes it the root again.
  const size_t folderEnd = folder.find_last_not_of('/');
  const size_t nameStart = name.find_first_not_of('/');
  const std::string_view head = folder.substr(0, folderEnd == std::string_view::npos ? 0 : folderEnd + 1);
  const std::string_view tail = name.substr(nameStart == std::string_view::npos ? name.size() : nameStart);
  std::string joined;
  joined.reserve(head.size() + 1 + tail.size());
  joined.append(head);
  joined += '/';
  joined.append(tail);
  return joined;
}

std::string JoinPath(std::string_view base, std::string_view rel, std::string_view name) {
  return JoinPath(JoinPath(base, rel), name);
}

std::string LastComponent(std::string_view path) {
  const size_t end = path.find_last_not_of('/');
  if (end == std::string_view::npos) return std::string();
  const size_t slash = path.rfind('/', end);
  const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  // For "/a/b/", end is 3 and slash is 2, so one byte from offset 3 is taken: "b".
  return std::string(path.substr(start, end + 1 - start));
}

}  // namespace ostrivane
