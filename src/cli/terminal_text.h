#pragma once
// Texts on one line of a terminal: how many columns they take, made safe to print (a
// file name may hold a line break or bytes that are no UTF-8), and cut to a width.
#include <cstddef>
#include <string>
#include <string_view>

namespace ostrivane::cli {

// text with every character that cannot be shown on one line (control characters,
// bytes that are no UTF-8) replaced by "?".
std::string ShowableText(std::string_view text);

// The columns a showable text takes: two for a wide character, none for a combining
// mark.
size_t TextColumns(std::string_view text);

// A showable text cut to at most width columns: FitLeft keeps its end and marks the
// cut with "..." in front (a path keeps its file name), FitRight keeps its start.
std::string FitLeft(std::string_view text, size_t width);
std::string FitRight(std::string_view text, size_t width);

}  // namespace ostrivane::cli
