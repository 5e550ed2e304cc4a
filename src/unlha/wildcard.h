#pragma once
// The archiver's file patterns: "*" any run of characters, "?" one character, compared
// byte for byte as the file system compares names; "*.*" is every name, dotted or not,
// as archivers have always read it.
#include <string>
#include <string_view>
#include <vector>

namespace ostrivane::unlha {

bool MatchesPattern(std::string_view pattern, std::string_view name);
bool IsEveryName(std::string_view pattern);
bool HasWildcard(std::string_view pattern);

// Whether an entry at path (relative, "/" between folders) is one the patterns ask for:
// every entry when there are none or one is "*.*"; a wildcard pattern matches the last
// name, or the whole path when it holds a "/"; another pattern names a path, and a
// folder there with everything in it.
bool SelectedByPatterns(const std::vector<std::string>& patterns, std::string_view path);
bool NamesPathOrAbove(const std::vector<std::string>& patterns, std::string_view path);

}  // namespace ostrivane::unlha
