/*
 * Checks what reading a folder reports, what it passes over and when it fails. A reader is opened
 * with a folder and a clock, then asked for entries until there are none; only Failed tells
 * whether that was the end of the folder or an error. The fake clock counts the sleeps between
 * attempts, which shows the errors that are retried and those that are returned at once.
 */
#include "platform/dir_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "support/as_other_user.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::CFakeClock;
using test::CTempDir;

// Entries come in whatever order the file system lists them, so they are keyed by name. Failed is
// asked after the loop, because Next returns false both at the end and on an error.
std::map<std::string, CDirEntry> ReadAll(const std::string& folder) {
  CFakeClock clock;
  CDirReader reader;
  std::map<std::string, CDirEntry> entries;
  EXPECT_TRUE(reader.Open(folder, clock, 6000, 1000));
  CDirEntry entry;
  while (reader.Next(entry)) entries[entry.name] = entry;
  EXPECT_FALSE(reader.Failed());
  return entries;
}

TEST(DirReader, ReportsLinksAsLinksAndSpecialFilesAsOther) {
  CTempDir dir;
  test::WriteFileBytes(dir / "file", "12345");
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("folder", (dir / "folder-link").c_str()), 0);
  ASSERT_EQ(::symlink("file", (dir / "file-link").c_str()), 0);
  ASSERT_EQ(::symlink("none", (dir / "dangling").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const auto entries = ReadAll(dir.Path());
  // The six entries made above and no more: "." and ".." are not reported.
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries.at("file").kind, EEntryKind::kFile);
  EXPECT_EQ(entries.at("file").size, 5u);
  EXPECT_EQ(entries.at("folder").kind, EEntryKind::kFolder);
  for (const char* link : {"folder-link", "file-link", "dangling"}) {
    EXPECT_EQ(entries.at(link).kind, EEntryKind::kLink) << link;
  }
  EXPECT_EQ(entries.at("fifo").kind, EEntryKind::kOther);
}

TEST(DirReader, ALinkGivenAsTheFolderIsNotRead) {
  CTempDir dir;
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("folder", (dir / "link").c_str()), 0);
  CFakeClock clock;
  CDirReader reader;
  int error = 0;
  EXPECT_FALSE(reader.Open(dir / "link", clock, 6000, 1000, &error));
  // Systems differ in the error for opening a link that must not be followed, so either is
  // accepted.
  EXPECT_TRUE(error == ENOTDIR || error == ELOOP) << error;
  EXPECT_FALSE(reader.Open(dir / "missing", clock, 6000, 1000, &error));
  EXPECT_EQ(error, ENOENT);
  // Neither a link nor a missing folder gets better by waiting, so both fail without a retry.
  EXPECT_EQ(clock.Sleeps(), 0);
  // A root the user chose may be a link to another disk: asked to, the reader follows it.
  test::WriteFileBytes(dir / "folder/inside", "x");
  ASSERT_TRUE(reader.Open(dir / "link", clock, 6000, 1000, &error, /*followLink=*/true));
  CDirEntry entry;
  ASSERT_TRUE(reader.Next(entry));
  EXPECT_EQ(entry.name, "inside");
}

TEST(DirReader, AnEntryThatVanishesIsPassedOver) {
  CTempDir dir;
  for (const char* name : {"a", "b", "c", "d"}) test::WriteFileBytes(dir / name, name);
  CFakeClock clock;
  CDirReader reader;
  ASSERT_TRUE(reader.Open(dir.Path(), clock, 6000, 1000));
  CDirEntry first;
  ASSERT_TRUE(reader.Next(first));
  // The listing of this small folder has been read in one go; the others go now.
  for (const char* name : {"a", "b", "c", "d"}) {
    if (first.name != name) {
      ASSERT_EQ(::unlink((dir / name).c_str()), 0);
    }
  }
  CDirEntry entry;
  // The names already listed no longer exist, so Next has to skip them all and reach the end. An
  // entry deleted during the reading is no error.
  EXPECT_FALSE(reader.Next(entry));
  EXPECT_FALSE(reader.Failed());
}

TEST(DirReader, AnUnreadableFolderFailsAfterTheRetryTime) {
  CTempDir dir;
  test::RunUnprivileged(dir, [](const std::string& work) {
    const std::string closed = work + "/closed";
    // Mode 0300 allows writing and searching but not listing. Root would be let in regardless,
    // hence the run as another user.
    ASSERT_EQ(::mkdir(closed.c_str(), 0300), 0);
    CFakeClock clock;
    CDirReader reader;
    int error = 0;
    EXPECT_FALSE(reader.Open(closed, clock, 6000, 1000, &error));
    EXPECT_EQ(error, EACCES);
    // With a retry time of 6000 ms and steps of 1000, the reader still tries again when exactly
    // 6000 have passed. The seventh sleep exceeds the time and ends the attempts.
    EXPECT_EQ(clock.Slept(), 7000u);
    EXPECT_EQ(clock.Sleeps(), 7);
  });
}

}  // namespace
}  // namespace ostrivane
