#pragma once
// Full paths made from the text alone, the way the platform's full-path function makes
// them, without asking the file system: so links are never resolved and any current
// folder can be supplied.
#include <string>
#include <string_view>

namespace ostrivane {

// The absolute form of path. A relative path is taken against currentFolder; "." and
// empty components vanish, ".." removes the component before it (at the root it stays
// at the root), and the result never ends in "/" except the root "/" itself. An empty
// path has no full form and gives the empty text. No length limit applies.
std::string LexicalFullPath(std::string_view path, std::string_view currentFolder);

// The folder that holds the entry at the full path fullPath ("/" for an entry of the
// root); empty for the root itself and for a text without "/": nothing lies above.
std::string ParentPath(std::string_view fullPath);

}  // namespace ostrivane
