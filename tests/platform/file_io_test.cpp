/*
 * Checks whole-file writes, the append file that admits one writer at a time, and the path
 * queries, using real files in a temporary folder. Files are written, read back and examined with
 * stat, so the tests cover contents as well as mode, links and leftovers. The append test depends
 * on its order of opening and closing, because the second writer gets in only after the first has
 * closed.
 */
#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::CTempDir;

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNoTemporary) {
  CTempDir dir;
  const std::string path = dir / "a.ini";
  ASSERT_TRUE(WriteFileAtomically(path, "one"));
  ::chmod(path.c_str(), 0600);
  // The mode was narrowed to 0600 in between, so this write must carry the old bits over to the
  // new contents.
  ASSERT_TRUE(WriteFileAtomically(path, "two"));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "two");
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
    (void)e;
    ++entries;
  }
  // Only a.ini may remain. A temporary file left beside it would make this 2.
  EXPECT_EQ(entries, 1);
}

TEST(WriteFileAtomically, FailureKeepsTheOldFile) {
  CTempDir dir;
  const std::string path = dir / "keep.cfg";
  ASSERT_TRUE(WriteFileAtomically(path, "old"));
  int error = 0;
  EXPECT_FALSE(WriteFileAtomically(dir / "missing/x.cfg", "new", &error));
  EXPECT_NE(error, 0);
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "old");
}

// A settings file kept behind a link (a dotfiles folder) stays linked when written with
// kFollow: the file it names gets the new bytes.
TEST(WriteFileAtomically, WritesThroughALinkAndKeepsTheLink) {
  CTempDir dir;
  const std::string real = dir / "real.qvn";
  const std::string link = dir / "link.qvn";
  ASSERT_TRUE(WriteFileAtomically(real, "old"));
  // The target is relative, so it is resolved from the folder that holds the link.
  ASSERT_EQ(::symlink("real.qvn", link.c_str()), 0);
  ASSERT_TRUE(WriteFileAtomically(link, "new", nullptr, ELinkAtPath::kFollow));
  struct stat st{};
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(real, bytes));
  EXPECT_EQ(bytes, "new");
  // Where nothing may be written through a link, the link itself is replaced and the
  // file it named keeps its bytes.
  ASSERT_TRUE(WriteFileAtomically(link, "other"));
  // lstat looks at the link's own entry, which is now a regular file with the bytes "other".
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  ASSERT_TRUE(ReadWholeFile(real, bytes));
  EXPECT_EQ(bytes, "new");
}

TEST(ExclusiveAppendFile, SecondWriterIsRefusedWhileTheFirstHoldsIt) {
  CTempDir dir;
  const std::string path = dir / "trace.LOG";
  CExclusiveAppendFile first;
  ASSERT_TRUE(first.Open(path, false));
  ASSERT_TRUE(first.Write("a"));
  CExclusiveAppendFile second;
  // Both objects live in one process, so the refusal has to work between two opens and not just
  // between processes.
  EXPECT_FALSE(second.Open(path, false));
  first.Close();
  ASSERT_TRUE(second.Open(path, false));
  ASSERT_TRUE(second.Write("b"));
  second.Close();
  // The second open kept the "a" already there and wrote behind it.
  EXPECT_EQ(test::ReadFileBytes(path), "ab");
}

TEST(StatPath, TellsFilesFoldersAndNothing) {
  CTempDir dir;
  test::WriteFileBytes(dir / "f", "12345");
  EXPECT_TRUE(StatPath(dir / "f").isFile);
  EXPECT_EQ(StatPath(dir / "f").size, 5u);
  EXPECT_TRUE(StatPath(dir.Path()).isFolder);
  EXPECT_FALSE(StatPath(dir / "none").exists);
  ASSERT_TRUE(SetModifiedTime(dir / "f", 1000000000));
  EXPECT_EQ(StatPath(dir / "f").modified, 1000000000);
}

}  // namespace
}  // namespace ostrivane
