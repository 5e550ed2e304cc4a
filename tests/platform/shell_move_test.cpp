/*
 * Moves real files between temporary folders and checks the name ShellMove reports, the contents
 * that arrive and what remains at the source. The same rules are tried within one file system and
 * across two, where a rename is impossible and the entry has to be copied and then deleted. The
 * cross-system test needs /dev/shm on a different device and is skipped otherwise.
 */
#include "platform/shell_move.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_ops.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::CFakeClock;
using test::CScopedEnv;
using test::CTempDir;
using test::ReadFileBytes;
using test::WriteFileBytes;

// lstat does not follow links, so a dangling link counts as existing.
bool Exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

TEST(ShellMove, CreatesTheMissingFoldersAndMoves) {
  CTempDir dir;
  CFakeClock clock;
  WriteFileBytes(dir / "a.txt", "A");
  std::string moved;
  ASSERT_TRUE(ShellMove(dir / "a.txt", dir / "old/20040506/sub/a.txt", clock, nullptr, &moved));
  EXPECT_EQ(moved, dir / "old/20040506/sub/a.txt");
  EXPECT_EQ(ReadFileBytes(moved), "A");
  EXPECT_FALSE(Exists(dir / "a.txt"));
}

TEST(ShellMove, ATakenNameGivesTheNextNumberedName) {
  CTempDir dir;
  CFakeClock clock;
  ASSERT_EQ(::mkdir((dir / "to").c_str(), 0755), 0);
  WriteFileBytes(dir / "to/a.txt", "old");
  WriteFileBytes(dir / "to/noext", "old");
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {{"a.txt", "a (2).txt"}, {"a.txt", "a (3).txt"}, {"noext", "noext (2)"}};
  // The order matters: each round leaves its file in "to", so the second "a.txt" finds "a (2).txt"
  // taken as well and gets "a (3).txt".
  for (const auto& c : cases) {
    WriteFileBytes(dir / c.name, c.expected);
    std::string moved;
    ASSERT_TRUE(ShellMove(dir / c.name, dir / (std::string("to/") + c.name), clock, nullptr, &moved)) << c.expected;
    EXPECT_EQ(moved, dir / "to/" + c.expected);
    EXPECT_EQ(ReadFileBytes(moved), c.expected);
  }
  EXPECT_EQ(ReadFileBytes(dir / "to/a.txt"), "old");
  // A dangling link holds its name as well.
  ASSERT_EQ(::symlink("gone", (dir / "to/b").c_str()), 0);
  WriteFileBytes(dir / "b", "B");
  std::string moved;
  ASSERT_TRUE(ShellMove(dir / "b", dir / "to/b", clock, nullptr, &moved));
  EXPECT_EQ(moved, dir / "to/b (2)");
}

TEST(ShellMove, FailuresLeaveTheEntryWhereItWas) {
  CTempDir dir;
  CFakeClock clock;
  int error = 0;
  EXPECT_FALSE(ShellMove(dir / "missing", dir / "to/x", clock, &error));
  EXPECT_EQ(error, ENOENT);
  WriteFileBytes(dir / "a", "A");
  WriteFileBytes(dir / "file", "");
  // "file" is a regular file, so no folder can be made below it and the move stops before touching
  // the source.
  EXPECT_FALSE(ShellMove(dir / "a", dir / "file/sub/a", clock, &error));
  EXPECT_EQ(error, ENOTDIR);
  EXPECT_EQ(ReadFileBytes(dir / "a"), "A");
}

TEST(ShellMove, AcrossFileSystemsCopiesThenDeletes) {
  CTempDir dir;
  struct stat here{}, shm{};
  if (::stat(dir.Path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  // Must be set before the next CTempDir is made, so that this one lands on the other file system.
  CScopedEnv tmp("TMPDIR", "/dev/shm");
  CTempDir other;
  CFakeClock clock;
  WriteFileBytes(dir / "a.txt", "contents");
  ASSERT_EQ(::chmod((dir / "a.txt").c_str(), 0604), 0);
  // The first entry is the access time, the second the modification time. The odd nanoseconds
  // reveal a copy that keeps whole seconds only.
  const timespec times[2] = {{1000000000, 7}, {1086480000, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "a.txt").c_str(), times, 0), 0);
  WriteFileBytes(other / "a.txt", "taken");
  std::string moved;
  ASSERT_TRUE(ShellMove(dir / "a.txt", other / "a.txt", clock, nullptr, &moved));
  EXPECT_EQ(moved, other / "a (2).txt");
  EXPECT_EQ(ReadFileBytes(moved), "contents");
  EXPECT_FALSE(Exists(dir / "a.txt"));
  struct stat st{};
  ASSERT_EQ(::lstat(moved.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1086480000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);

  ASSERT_EQ(::symlink("some/where", (dir / "link").c_str()), 0);
  ASSERT_TRUE(ShellMove(dir / "link", other / "link", clock, nullptr, &moved));
  char text[64] = {};
  // "some/where" is 10 characters. readlink adds no terminator, so the zeroed buffer and the byte
  // held back supply it.
  ASSERT_EQ(::readlink(moved.c_str(), text, sizeof text - 1), 10);
  EXPECT_STREQ(text, "some/where");
  EXPECT_FALSE(Exists(dir / "link"));

  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  int error = 0;
  // A folder is not copied across file systems: the move fails with EXDEV and the folder stays.
  EXPECT_FALSE(ShellMove(dir / "folder", other / "folder", clock, &error));
  EXPECT_EQ(error, EXDEV);
  EXPECT_TRUE(Exists(dir / "folder"));
}

}  // namespace
}  // namespace ostrivane
