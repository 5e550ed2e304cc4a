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

TEST(ParentPath, IsTheFolderAboveAFullPath) {
  struct Case { const char* path; const char* parent; } cases[] = {
      {"/a/b/c", "/a/b"},
      {"/a", "/"},   // an entry of the root
      {"/", ""},     // nothing lies above the root
      {"name", ""},  // nor above a bare name
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ParentPath(c.path), c.parent) << c.path;
}

TEST(JoinPath, PutsExactlyOneSlashBetweenNonEmptyParts) {
  struct Case { const char* folder; const char* name; const char* joined; } cases[] = {
      {"/a", "b", "/a/b"},
      {"a", "b/c", "a/b/c"},     // relative parts stay relative
      {"/", "b", "/b"},          // the root is not doubled
      {"//", "b", "/b"},
      {"/a/", "b", "/a/b"},      // nor a trailing "/"
      {"/a//", "b", "/a/b"},
      {"/a", "/b", "/a/b"},      // nor a leading one of the name
      {"/", "/", "/"},
      {"/a", "/", "/a/"},        // a name of slashes alone adds the one "/"
      {"", "b", "b"},            // the root's relative folder "" adds nothing
      {"", "/b", "/b"},          // an empty part gives the other one unchanged
      {"/a", "", "/a"},
      {"/a/", "", "/a/"},
      {"", "", ""},
      {"/a", "..", "/a/.."},     // nothing is folded
      {"/日本", "語.txt", "/日本/語.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << "[" << c.folder << "] + [" << c.name << "]";
  }
}

TEST(JoinPath, JoinsBaseRelAndName) {
  EXPECT_EQ(JoinPath("/base", "r/s", "n"), "/base/r/s/n");
  EXPECT_EQ(JoinPath("/base", "", "n"), "/base/n");  // an entry of the root
  EXPECT_EQ(JoinPath("/", "", "n"), "/n");
  EXPECT_EQ(JoinPath("", "r", "n"), "r/n");          // a path below the root
  EXPECT_EQ(JoinPath("/base/", "r/", "n"), "/base/r/n");
}

TEST(LastComponent, IsTheLastNameOfThePathText) {
  struct Case { const char* path; const char* last; } cases[] = {
      {"/a/b", "b"},
      {"/a/b.txt", "b.txt"},
      {"/a/b/", "b"},          // trailing "/" ignored
      {"/a/b//", "b"},
      {"/a", "a"},
      {"a", "a"},              // a name alone
      {"rel/a", "a"},
      {"/", ""},               // the root has no name
      {"//", ""},
      {"", ""},
      {"/a/.", "."},           // taken as written
      {"..", ".."},
      {"/日本/語", "語"},
  };
  for (const auto& c : cases) EXPECT_EQ(LastComponent(c.path), c.last) << c.path;
}

}  // namespace
}  // namespace ostrivane
