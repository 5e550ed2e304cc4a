#include "core/compact_path.h"

#include <algorithm>

#include "core/text.h"

namespace ostrivane {
namespace {

// pos moved left until it starts a character of text.
size_t BoundaryAtOrBefore(std::string_view text, size_t pos) {
  while (pos > 0 && pos < text.size() && ByteClassAt(text, pos) == kTrailByte) --pos;
  return pos;
}

// pos moved right until it starts a character of text.
size_t BoundaryAtOrAfter(std::string_view text, size_t pos) {
  while (pos < text.size() && ByteClassAt(text, pos) == kTrailByte) ++pos;
  return pos;
}

// Offset of the "/" that ends the longest folder name of tail (the first of that
// length); npos when no name in tail is followed by a "/".
size_t EndOfLongestFolder(std::string_view tail) {
  size_t best = std::string_view::npos;
  size_t bestLength = 0;
  size_t start = 0;
  for (size_t slash = FindChar(tail, '/'); slash != std::string_view::npos;
       slash = FindChar(tail, '/', slash + 1)) {
    if (slash > 0) {  // the tail's own leading "/" ends no name
      const size_t length = slash - start;
      if (best == std::string_view::npos || length > bestLength) {
        best = slash;
        bestLength = length;
      }
    }
    start = slash + 1;
  }
  return best;
}

// The tail (which begins with "/") fitted into budget bytes by replacing the end of its
// longest folder name and what follows up to some "/" with dots; false when no "/"
// leaves room for the dots and the remaining text.
bool CompactTail(std::string_view tail, size_t budget, size_t dots, std::string& out) {
  const size_t end = EndOfLongestFolder(tail);
  if (end == std::string_view::npos) return false;
  for (size_t slash = end; slash != std::string_view::npos;
       slash = FindChar(tail, '/', slash + 1)) {
    const std::string_view rest = tail.substr(slash);
    if (budget < rest.size() + dots || slash < dots) continue;
    // budget < tail.size() holds, so the head always ends before slash.
    const size_t head = BoundaryAtOrBefore(tail, budget - dots - rest.size());
    out.assign(tail.substr(0, head));
    out.append(dots, '.');
    out.append(rest);
    return true;
  }
  return false;
}

// Start and end of the path kept around the dots, for a path without usable folders.
std::string CompactMiddle(std::string_view path, size_t n, size_t dots) {
  const size_t headEnd = BoundaryAtOrBefore(path, n - n / 2);
  const size_t tailStart = BoundaryAtOrAfter(path, path.size() - n / 2);
  std::string text(path.substr(0, headEnd));
  text.append(path.substr(tailStart));
  size_t pos = std::min(BoundaryAtOrBefore(text, n / 2 - dots / 2), text.size());
  size_t stop = pos + dots;
  // Dots that end inside a character take the rest of it too.
  if (stop < text.size()) stop = BoundaryAtOrAfter(text, stop);
  if (text.size() < stop) text.resize(stop);
  for (; pos < stop; ++pos) text[pos] = '.';
  CutToBytes(text, n);
  return text;
}

}  // namespace

std::string CompactPath(std::string_view path, int length, int dots) {
  const size_t dotCount = static_cast<size_t>(std::max(dots, 0));
  const size_t n = std::max(static_cast<size_t>(std::max(length, 0)), dotCount);
  if (path.size() <= n) return std::string(path);
  const size_t s = FindChar(path, '/');
  if (s != std::string_view::npos) {
    std::string tail;
    const size_t t = FindChar(path, '/', s + 1);
    for (const size_t start : {t, s}) {
      if (start == std::string_view::npos || start > n) continue;
      if (CompactTail(path.substr(start), n - start, dotCount, tail)) {
        return std::string(path.substr(0, start)) + tail;
      }
    }
  }
  return CompactMiddle(path, n, dotCount);
}

}  // namespace ostrivane
