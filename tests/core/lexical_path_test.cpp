#include "core/lexical_path.h"

#include <gtest/gtest.h>

namespace ostrivane {
namespace {

TEST(LexicalFullPath, FoldsComponentsAgainstTheCurrentFolder) {
  struct Case { const char* path; const char* current; const char* full; } cases[] = {
      {"/a/b/../c", "/x", "/a/c"},
      {"a/./b", "/cur", "/cur/a/b"},
      {".", "/cur/dir", "/cur/dir"},
      {"..", "/cur/dir", "/cur"},
      {"../..", "/cur", "/"},             // ".." at the root stays at the root
      {"/../..//x/", "/cur", "/x"},
      {"x/../..", "/a/b", "/a"},
      {"a/", "/", "/a"},                  // no trailing "/"
      {"/", "/cur", "/"},
      {"//", "/cur", "/"},
      {"a", "/cur/", "/cur/a"},
      {"a", "/cur//./sub/..", "/cur/a"},  // the current folder is folded too
      {"...", "/c", "/c/..."},            // only "." and ".." are special
      {".hidden/.", "/c", "/c/.hidden"},
      {"日本/../語/", "/home", "/home/語"},
      {"link/../f", "/c", "/c/f"},        // links are not looked at
      {"", "/cur", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LexicalFullPath(c.path, c.current), c.full) << c.path << " in " << c.current;
  }
}

TEST(LexicalFullPath, HasNoLengthLimit) {
  std::string path;
  for (int i = 0; i < 600; ++i) path += "/folder" + std::to_string(i);  // > PATH_MAX
  EXPECT_EQ(LexicalFullPath(path + "/./x/..", "/"), path);
  EXPECT_EQ(LexicalFullPath("rel", path), path + "/rel");
}

}  // namespace
}  // namespace ostrivane
