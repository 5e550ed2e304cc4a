/*
 * Decides which archive paths a command's patterns select, comparing text alone without looking at
 * the disk. SelectedByPatterns is the way in: an empty list takes every path, then
 * NamesPathOrAbove tries the patterns without wildcards, and MatchesPattern the rest. Nothing is
 * kept between calls.
 */
#include "unlha/wildcard.h"

#include <algorithm>

#include "core/text.h"

namespace ostrivane::unlha {

bool IsEveryName(std::string_view pattern) { return pattern == "*" || pattern == "*.*"; }

bool HasWildcard(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  if (IsEveryName(pattern)) return true;
  // Backtracking to the last "*" is enough: a later "*" can always take over.
  size_t p = 0;
  size_t n = 0;
  size_t starP = std::string_view::npos;
  size_t starN = 0;
  // With "a*bc" and "abbc", the star is noted at n = 1, "b" matches, then "c" meets the second
  // "b": p goes back behind the star, starN moves to 2, and "bc" matches to the end.
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += std::max<size_t>(1, CharLengthAt(name, n));  // one character, not one byte
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      starN += std::max<size_t>(1, CharLengthAt(name, starN));
      n = starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool NamesPathOrAbove(const std::vector<std::string>& patterns, std::string_view path) {
  for (const std::string& pattern : patterns) {
    if (HasWildcard(pattern)) continue;
    // The size test comes first so that path[pattern.size()] exists; the "/" there lets "docs"
    // take "docs/a" but not "docs2".
    if (path == pattern || (path.size() > pattern.size() && path.compare(0, pattern.size(), pattern) == 0 &&
                            path[pattern.size()] == '/'))
      return true;
  }
  return false;
}

bool SelectedByPatterns(const std::vector<std::string>& patterns, std::string_view path) {
  if (patterns.empty() || NamesPathOrAbove(patterns, path)) return true;
  const size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (const std::string& pattern : patterns) {
    if (!HasWildcard(pattern)) continue;
    if (MatchesPattern(pattern, pattern.find('/') != std::string::npos ? path : name)) return true;
  }
  return false;
}

}  // namespace ostrivane::unlha
