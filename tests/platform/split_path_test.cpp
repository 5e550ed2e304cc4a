/*
 * Checks how a path is cut into folder, name and extension fields, and how it is made full by
 * folding its text. Table cases each use a fresh CSplitPath, and ExpectFields compares the whole
 * result, so one wrong field cannot hide behind a right return value. Relative paths are tried
 * inside a temporary current folder. The current folder belongs to the whole process, so it has to
 * be put back before the next test runs.
 */
#include "platform/split_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/process_paths.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::CTempDir;

// The table rows fill this by position and its members share one type, so a changed member order
// would shift the expectations without a compile error.
struct SFields {
  const char* folder;
  const char* rawFolder;
  const char* name;
  const char* ext;
  const char* dotExt;
  const char* full;
  const char* parent;
  const char* last;
};

// The drive fields and the UNC flag are not part of SFields, because they stay empty or false for
// all paths used here.
void ExpectFields(const CSplitPath& split, const SFields& f, const std::string& what) {
  EXPECT_FALSE(split.m_bUNC) << what;
  EXPECT_EQ(split.m_strDriveLetter, "") << what;
  EXPECT_EQ(split.m_strDrive, "") << what;
  EXPECT_EQ(split.m_strFolder, f.folder) << what;
  EXPECT_EQ(split.m_strRawFolder, f.rawFolder) << what;
  EXPECT_EQ(split.m_strName, f.name) << what;
  EXPECT_EQ(split.m_strExt, f.ext) << what;
  EXPECT_EQ(split.m_strDotExt, f.dotExt) << what;
  EXPECT_EQ(split.m_strFull, f.full) << what;
  EXPECT_EQ(split.m_strParent, f.parent) << what;
  EXPECT_EQ(split.m_strLast, f.last) << what;
}

// Runs the test body in a fresh current folder and goes back afterwards.
class CInTempFolder {
 public:
  CInTempFolder() : m_old(CurrentFolder()) { EXPECT_EQ(::chdir(m_dir.Path().c_str()), 0); }
  // This body runs before the members are destroyed, so the process has already left the temporary
  // folder when m_dir goes.
  ~CInTempFolder() { EXPECT_EQ(::chdir(m_old.c_str()), 0); }

 private:
  CTempDir m_dir;
  std::string m_old;
};

TEST(SplitPath, FillsEveryFieldOfAnAbsolutePath) {
  // Only the last dot starts the extension: "archive.tar.gz" gives "archive.tar" and "gz",
  // ".bashrc" gives an empty name, and "name." keeps "." as its dotted extension with an empty
  // plain one. A trailing slash is dropped first, so "/data/docs/" splits like "/data/docs". The
  // root is its own parent.
  struct Case { const char* path; SFields f; } cases[] = {
      {"/data/docs/a.txt",
       {"data/docs", "/data/docs/", "a", "txt", ".txt", "/data/docs/a.txt", "/data/docs", "a.txt"}},
      {"/x", {"", "/", "x", "", "", "/x", "/", "x"}},
      {"/", {"", "/", "", "", "", "/", "/", ""}},
      {"/data/docs/", {"data", "/data/", "docs", "", "", "/data/docs", "/data", "docs"}},
      {"/home/u/.bashrc",
       {"home/u", "/home/u/", "", "bashrc", ".bashrc", "/home/u/.bashrc", "/home/u", ".bashrc"}},
      {"/a/archive.tar.gz",
       {"a", "/a/", "archive.tar", "gz", ".gz", "/a/archive.tar.gz", "/a", "archive.tar.gz"}},
      {"/a/name.", {"a", "/a/", "name", "", ".", "/a/name.", "/a", "name."}},
      {"/a/./b/../c.d/e", {"a/c.d", "/a/c.d/", "e", "", "", "/a/c.d/e", "/a/c.d", "e"}},
      {"/データ/予定表", {"データ", "/データ/", "予定表", "", "", "/データ/予定表", "/データ", "予定表"}},
      {"/データ/報告.ﾃｷｽﾄ",
       {"データ", "/データ/", "報告", "ﾃｷｽﾄ", ".ﾃｷｽﾄ", "/データ/報告.ﾃｷｽﾄ", "/データ", "報告.ﾃｷｽﾄ"}},
  };
  for (const auto& c : cases) {
    CSplitPath split;
    EXPECT_EQ(split.Split(c.path), c.f.full) << c.path;
    ExpectFields(split, c.f, c.path);
  }
}

TEST(SplitPath, RelativePathsSplitAgainstTheCurrentFolder) {
  CInTempFolder inTemp;
  // The expected values start from CurrentFolder(), not from the temporary folder's own path,
  // which can be spelled differently when a link is part of it.
  const std::string here = CurrentFolder();
  CSplitPath split;
  EXPECT_EQ(split.Split("sub/../file.txt"), here + "/file.txt");
  EXPECT_EQ(split.m_strParent, here);
  EXPECT_EQ(split.m_strRawFolder, here + "/");
  EXPECT_EQ(split.m_strLast, "file.txt");
  // With no folder and "." as the name, the result is the current folder itself, without a dot or
  // a slash at its end.
  EXPECT_EQ(split.SplitJoined("", "."), here);
  EXPECT_EQ(FullPathName("a/./b"), here + "/a/b");
}

// An absolute path is folded from its text alone: the current folder plays no part and
// a link is not resolved, so ".." after a link leaves the link, not its target.
TEST(FullPathName, AbsolutePathsFoldFromTheirTextAlone) {
  // Going up from the root stays at the root: "/a/b/../../.." climbs three levels from a depth of
  // two and ends at "/". Names that merely begin with dots, such as "..b", are ordinary names.
  const struct {
    const char* path;
    const char* full;
  } cases[] = {
      {"/a/./b/../c", "/a/c"},   {"/", "/"},           {"/..", "/"},
      {"/a/b/../../..", "/"},    {"//a//b/", "/a/b"},  {"/a/.", "/a"},
      {"/a/..b/.c", "/a/..b/.c"}, {"/データ/./ﾃｽﾄ/..", "/データ"},
  };
  for (const auto& c : cases) EXPECT_EQ(FullPathName(c.path), c.full) << c.path;

  CTempDir dir;
  ASSERT_EQ(::mkdir((dir / "deep").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir / "deep/inner").c_str(), 0755), 0);
  ASSERT_EQ(::symlink((dir / "deep/inner").c_str(), (dir / "link").c_str()), 0);
  // The kernel would follow the link to deep/inner and take this path as deep/x. The expected
  // dir/x shows that ".." only removed the word "link".
  EXPECT_EQ(FullPathName(dir / "link/../x"), dir / "x");
}

TEST(SplitPath, SplitJoinedJoinsWithASlash) {
  // One slash joins the parts whether or not the folder ends in one. An empty part adds no slash,
  // so "/data" with an empty name stays "/data".
  struct Case { const char* folder; const char* name; const char* full; } cases[] = {
      {"/data", "a.txt", "/data/a.txt"},
      {"/data/", "a.txt", "/data/a.txt"},
      {"/", "x", "/x"},
      {"", "/abs", "/abs"},
      {"/data", "", "/data"},
  };
  for (const auto& c : cases) {
    CSplitPath split;
    EXPECT_EQ(split.SplitJoined(c.folder, c.name), c.full) << c.folder << " + " << c.name;
    EXPECT_EQ(split.m_strFull, c.full);
  }
}

TEST(SplitPath, EmptyPathAndClearLeaveEveryFieldEmpty) {
  const SFields empty{"", "", "", "", "", "", "", ""};
  CSplitPath split;
  // The fields are filled first, so a Split("") that returned early without clearing them would be
  // noticed.
  split.Split("/data/docs/a.txt");
  EXPECT_EQ(split.Split(""), "");
  ExpectFields(split, empty, "empty path");
  split.Split("/data/docs/a.txt");
  split.Clear();
  ExpectFields(split, empty, "Clear");
  EXPECT_EQ(FullPathName(""), "");
}

}  // namespace
}  // namespace ostrivane
