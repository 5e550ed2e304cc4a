#pragma once
// Moving a file the way the desktop's file manager does: the folders the new path needs
// are created, a name that is taken gives the moved file "name (2).ext", "name (3).ext",
// ... in the same folder, and a move to another file system copies the file (with its
// times and permission bits) and then deletes the original.
#include <string>

#include "platform/clock.h"

namespace ostrivane {

// Moves existing (a file, a link or, within one file system, a folder) to newPath or
// the first free numbered name beside it. The folders leading to newPath are taken as
// the system resolves them; the missing ones are created. Nothing is ever replaced.
// True done, with the path the entry now has in movedTo when given; false with the
// errno in error. A folder cannot move to another file system (EXDEV).
[[nodiscard]] bool ShellMove(const std::string& existing, const std::string& newPath, IClock& clock,
                             int* error = nullptr, std::string* movedTo = nullptr);

}  // namespace ostrivane
