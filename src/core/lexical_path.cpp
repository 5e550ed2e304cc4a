#include "core/lexical_path.h"

#include <vector>

namespace ostrivane {
namespace {

// Folds the components of text onto parts. "/" is ASCII and so never part of a
// multibyte character, which makes a plain byte search safe here.
void FoldComponents(std::string_view text, std::vector<std::string_view>& parts) {
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('/', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(pos, end - pos);
    if (part == "..") {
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

}  // namespace ostrivane
