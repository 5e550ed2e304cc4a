#pragma once
// Paths made, joined and taken apart from the text alone, the way the platform's
// full-path function works on them, without asking the file system: so links are never
// resolved and any current folder can be supplied. Every join of a folder and a name,
// and every "last component" of a path, in the program goes through here, so that all
// of them agree on the root, on empty parts and on trailing "/".
//
// "/" is ASCII and so never part of a multibyte character: a plain byte search finds
// exactly the separators.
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

// folder and name joined by exactly one "/": the "/" that ends folder (the root "/",
// a folder typed with a trailing "/") and any that begin name are not doubled. An empty
// part adds nothing, so the other part comes back unchanged: a name joined to the
// relative folder "" of a root is the name alone, and a folder joined to the relative
// path "" of its root is the folder itself. Nothing else is changed ("." and ".." stay).
std::string JoinPath(std::string_view folder, std::string_view name);
// base, rel and name joined as above: base/rel/name, or base/name when rel is empty.
std::string JoinPath(std::string_view base, std::string_view rel, std::string_view name);

// The last component of path: the text after its last "/", trailing "/" ignored
// ("/a/b/" gives "b"). The root and the empty text have none and give "". The text is
// taken as it stands: "." and ".." are names like any other here, so a caller whose
// paths may hold them (or be relative) makes them full first.
std::string LastComponent(std::string_view path);

}  // namespace ostrivane
