/*
 * Measures and cuts UTF-8 text by terminal columns instead of bytes. Strings are walked one
 * character at a time, and ColumnsAt gives each width, or -1 for a character that cannot be shown.
 * The Fit functions cut only between characters, so no multibyte sequence is split.
 */
#include "cli/terminal_text.h"

#include <vector>

#include "core/text.h"
#include "platform/terminal.h"

namespace ostrivane::cli {
namespace {

constexpr char kCutMark[] = "...";
constexpr size_t kCutColumns = 3;

// The code point of the valid UTF-8 sequence of length bytes at pos.
char32_t CodePointAt(std::string_view text, size_t pos, size_t length) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  if (length == 1) return byte(0);
  // The lead byte carries 5, 4 or 3 payload bits and each trailing byte 6 more: E3 81 82 gives 3,
  // then 0xC1, then 0x3042.
  const unsigned char leadMask = length == 2 ? 0x1f : length == 3 ? 0x0f : 0x07;
  char32_t c = byte(0) & leadMask;
  for (size_t i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3f);
  return c;
}

// Columns of the character at pos (length bytes); -1 when it cannot be shown.
int ColumnsAt(std::string_view text, size_t pos, size_t length) {
  // Must come before CodePointAt, which would return such a lone byte as a code point.
  if (length == 1 && static_cast<unsigned char>(text[pos]) >= 0x80) return -1;  // no UTF-8
  return CharacterColumns(CodePointAt(text, pos, length));
}

}  // namespace

std::string ShowableText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t length = CharLengthAt(text, i);
    if (ColumnsAt(text, i, length) < 0) {
      shown += '?';
    } else {
      shown.append(text.substr(i, length));
    }
    i += length;
  }
  return shown;
}

size_t TextColumns(std::string_view text) {
  size_t columns = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t length = CharLengthAt(text, i);
    const int width = ColumnsAt(text, i, length);
    // Counts the one column of the "?" that ShowableText puts in its place.
    columns += width < 0 ? 1 : static_cast<size_t>(width);
    i += length;
  }
  return columns;
}

std::string FitLeft(std::string_view text, size_t width) {
  if (TextColumns(text) <= width) return std::string(text);
  if (width < kCutColumns + 1) return std::string();
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); i += CharLengthAt(text, i)) starts.push_back(i);
  // Keep characters from the end while they fit beside the mark.
  size_t start = text.size();
  size_t used = 0;
  for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
    const size_t columns = TextColumns(text.substr(*it, start - *it));
    // With width 8, 5 columns remain beside the mark, so "/data/photos" becomes "...hotos".
    if (used + columns > width - kCutColumns) break;
    used += columns;
    start = *it;
  }
  return kCutMark + std::string(text.substr(start));
}

std::string FitRight(std::string_view text, size_t width) {
  if (TextColumns(text) <= width) return std::string(text);
  size_t end = 0;
  size_t used = 0;
  while (end < text.size()) {
    const size_t length = CharLengthAt(text, end);
    const size_t columns = TextColumns(text.substr(end, length));
    // A combining mark adds 0 columns, so it still follows its base character when the width is
    // used up.
    if (used + columns > width) break;
    used += columns;
    end += length;
  }
  return std::string(text.substr(0, end));
}

}  // namespace ostrivane::cli
