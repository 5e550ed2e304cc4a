#pragma once
// Shortening a path for display: a run of dots stands for the text left out.
#include <string>
#include <string_view>

namespace ostrivane {

// path shortened to at most max(length, dots) bytes. Whole folder names are given up
// first: the dots take the place of the end of the longest folder name and of the
// folders after it, keeping the start of the path and its last components; a path
// that cannot be shortened that way keeps its start and end around the dots. A cut
// never falls inside a character, so the result can be a few bytes shorter than asked.
std::string CompactPath(std::string_view path, int length, int dots);

}  // namespace ostrivane
