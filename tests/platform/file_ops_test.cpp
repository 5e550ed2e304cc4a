/*
 * Exercises deletes, moves, opens, folder creation and naming on real files, mostly with a clock
 * that only counts its sleeps. An operation that fails is tried again after each sleep, so the
 * slept total shows both whether an error was treated as passing and when the code gave up.
 * CActionClock removes the obstacle in the middle of such a loop. Permission failures run through
 * RunUnprivileged. Many tests place a link in the way and then check that whatever it points to
 * was left alone.
 */
#include "platform/file_ops.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "support/file_checks.h"
#include "platform/system_error.h"
#include "support/as_other_user.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::AwkwardNames;
using test::CFakeClock;
using test::CTempDir;
using test::Exists;
using test::LStat;
using test::ReadFileBytes;
using test::RunUnprivileged;
using test::SetTimes;
using test::WriteFileBytes;

// A fake clock that runs an action once its sleeps have carried it past a point in time
// (counted from its creation), such as a lock that goes away after three seconds.
class CActionClock final : public IClock {
 public:
  // m_nStart takes its value from m_clock, so m_clock has to be declared first among the members.
  CActionClock(uint64_t afterMs, std::function<void()> action)
      : m_nStart(m_clock.TickCount()), m_nAfter(afterMs), m_action(std::move(action)) {}
  uint64_t TickCount() override { return m_clock.TickCount(); }
  void Sleep(uint32_t milliseconds) override {
    m_clock.Sleep(milliseconds);
    // The action runs inside the sleep that reaches the limit, so the next try already finds the
    // obstacle gone. With 3000 ms and steps of 500 ms, that is the sixth sleep.
    if (m_action && m_clock.TickCount() - m_nStart >= m_nAfter) {
      m_action();
      // Dropping the action makes it run only once, however many sleeps follow.
      m_action = nullptr;
    }
  }
  std::time_t Now() override { return m_clock.Now(); }
  uint64_t Slept() const { return m_clock.Slept(); }

 private:
  CFakeClock m_clock;
  uint64_t m_nStart;
  uint64_t m_nAfter;
  std::function<void()> m_action;
};

// A link is judged as an entry of its own: even one that leads to a folder is kNotFolder, and a
// dangling one still counts as something.
TEST(PathKind, TellsNothingFoldersAndEverythingElse) {
  CTempDir dir;
  WriteFileBytes(dir / "file", "x");
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("file", (dir / "to-file").c_str()), 0);
  ASSERT_EQ(::symlink("folder", (dir / "to-folder").c_str()), 0);
  ASSERT_EQ(::symlink("none", (dir / "dangling").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const struct {
    const char* name;
    EPathKind kind;
  } cases[] = {{"missing", EPathKind::kNothing},     {"file", EPathKind::kNotFolder},
               {"folder", EPathKind::kFolder},       {"to-file", EPathKind::kNotFolder},
               {"to-folder", EPathKind::kNotFolder}, {"dangling", EPathKind::kNotFolder},
               {"fifo", EPathKind::kNotFolder}};
  for (const auto& c : cases) EXPECT_EQ(PathKind(dir / c.name), c.kind) << c.name;
  EXPECT_EQ(PathKind(""), EPathKind::kNothing);
}

TEST(CreateFolderPath, CreatesEveryMissingFolderFromTheLeft) {
  CTempDir dir;
  EXPECT_TRUE(CreateFolderPath(dir / "a/b c/日本/d"));
  EXPECT_EQ(PathKind(dir / "a/b c/日本/d"), EPathKind::kFolder);
  EXPECT_TRUE(CreateFolderPath(dir / "a/b c/日本/d"));  // already there
  // Dot segments and a trailing slash are accepted, and the path ends at a/y.
  EXPECT_TRUE(CreateFolderPath(dir / "a/./x/../y/"));
  EXPECT_EQ(PathKind(dir / "a/y"), EPathKind::kFolder);
}

TEST(CreateFolderPath, FailsOnAFileOrALinkWhereAFolderIsExpected) {
  CTempDir dir;
  WriteFileBytes(dir / "file", "x");
  ASSERT_EQ(::mkdir((dir / "elsewhere").c_str(), 0755), 0);
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "link").c_str()), 0);
  int error = 0;
  EXPECT_FALSE(CreateFolderPath(dir / "file/sub", {}, &error));
  // A link to a folder gives the same ENOTDIR as a plain file. Otherwise folders could be created
  // outside the tree that was named.
  EXPECT_EQ(error, ENOTDIR);
  error = 0;
  EXPECT_FALSE(CreateFolderPath(dir / "link/sub", {}, &error));
  EXPECT_EQ(error, ENOTDIR);
  // The link is refused as the last part of the path too, not only on the way to it.
  EXPECT_FALSE(CreateFolderPath(dir / "link", {}, &error));
  EXPECT_FALSE(Exists(dir / "elsewhere/sub"));
  // A link the user chose as the root is resolved; below it links are still refused.
  EXPECT_TRUE(CreateFolderPath(dir / "link/sub", dir / "link"));
  EXPECT_EQ(PathKind(dir / "elsewhere/sub"), EPathKind::kFolder);
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "elsewhere/sub/inner").c_str()), 0);
  // The root given here excuses only the link at dir/link itself. "inner" lies below it and stops
  // the call.
  EXPECT_FALSE(CreateFolderPath(dir / "link/sub/inner/x", dir / "link"));
}

// The retry loop shared by deletes, folder removals, renames and opens, driven through
// a folder removal that fails until the folder is emptied.
TEST(RetryTiming, GivesUpJustAfterFiveSecondsAndSucceedsOnALaterTry) {
  CTempDir dir;
  const std::string folder = dir / "busy";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  WriteFileBytes(folder + "/held", "x");

  CFakeClock clock;
  int error = 0;
  EXPECT_FALSE(RemoveFolderRetry(folder, clock, &error));
  EXPECT_EQ(error, ENOTEMPTY);
  EXPECT_EQ(clock.Slept(), 5500u);  // tries at 0, 500, ..., 5500 ms
  // Eleven sleeps of 500 ms make 5500, the first total above five seconds. At exactly 5000 ms
  // another try is still made.
  EXPECT_EQ(clock.Sleeps(), 11);

  // The file goes away during the sixth sleep, and the try that follows it succeeds.
  CActionClock released(3000, [&] { ::unlink((folder + "/held").c_str()); });
  EXPECT_TRUE(RemoveFolderRetry(folder, released, &error));
  EXPECT_EQ(released.Slept(), 3000u);
  EXPECT_FALSE(Exists(folder));
}

TEST(RetryTiming, LastingFailuresGiveUpAtOnce) {
  CTempDir dir;
  CFakeClock clock;
  int error = 0;
  EXPECT_FALSE(DeleteRetry(dir / "missing", clock, &error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(RemoveFolderRetry(dir / "missing", clock, &error));
  std::string text;
  EXPECT_FALSE(MoveRetry(dir / "missing", dir / "other", text, clock));
  // One clock served all three calls, so 0 means that none of them waited for a missing entry to
  // appear.
  EXPECT_EQ(clock.Sleeps(), 0);
}

TEST(DeleteRetry, AFileLockedForThreeSecondsGoesAndOneLockedForSixFails) {
  CTempDir dir;
  RunUnprivileged(dir, [](const std::string& work) {
    const std::string locked = work + "/locked";
    ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
    WriteFileBytes(locked + "/a.txt", "x");
    // Deleting a file needs write permission on its folder, not on the file, so closing the folder
    // is what acts as the lock.
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);

    // Set to 6000 ms, this action is never reached, because the loop has given up at 5500.
    CActionClock six(6000, [&] { ::chmod(locked.c_str(), 0755); });
    int error = 0;
    EXPECT_FALSE(DeleteRetry(locked + "/a.txt", six, &error));
    EXPECT_EQ(error, EACCES);
    EXPECT_EQ(six.Slept(), 5500u);
    EXPECT_TRUE(Exists(locked + "/a.txt"));

    // Sets the starting state again, so the second half does not depend on how the first one
    // ended.
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    CActionClock three(3000, [&] { ::chmod(locked.c_str(), 0755); });
    EXPECT_TRUE(DeleteRetry(locked + "/a.txt", three, &error));
    EXPECT_EQ(three.Slept(), 3000u);
    EXPECT_FALSE(Exists(locked + "/a.txt"));
  });
}

TEST(DeletePathEntry, DeletesReadOnlyFilesAndFoldersAndLinksThemselves) {
  CTempDir dir;
  CFakeClock clock;
  std::string error;
  WriteFileBytes(dir / "ro.txt", "x");
  ASSERT_EQ(::chmod((dir / "ro.txt").c_str(), 0444), 0);
  EXPECT_TRUE(DeletePathEntry(dir / "ro.txt", error, clock));
  EXPECT_EQ(error, "");
  EXPECT_FALSE(Exists(dir / "ro.txt"));

  // The folder is empty, so its own missing write permission is no obstacle. Only the parent's
  // bits count for removing it.
  ASSERT_EQ(::mkdir((dir / "ro-folder").c_str(), 0555), 0);
  EXPECT_TRUE(DeletePathEntry(dir / "ro-folder", error, clock));
  EXPECT_FALSE(Exists(dir / "ro-folder"));

  // The link goes; its target keeps its contents and its permission bits.
  WriteFileBytes(dir / "target", "kept");
  ASSERT_EQ(::chmod((dir / "target").c_str(), 0444), 0);
  ASSERT_EQ(::symlink("target", (dir / "link").c_str()), 0);
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  WriteFileBytes(dir / "folder/inside", "kept");
  ASSERT_EQ(::symlink("folder", (dir / "folder-link").c_str()), 0);
  EXPECT_TRUE(DeletePathEntry(dir / "link", error, clock));
  EXPECT_TRUE(DeletePathEntry(dir / "folder-link", error, clock));
  EXPECT_FALSE(Exists(dir / "link"));
  EXPECT_FALSE(Exists(dir / "folder-link"));
  // chmod follows links, so clearing the read-only state through the link would have changed the
  // target. The unchanged 0444 shows that this did not happen.
  EXPECT_EQ(LStat(dir / "target").st_mode & 07777, 0444u);
  EXPECT_EQ(ReadFileBytes(dir / "folder/inside"), "kept");
}

TEST(DeletePathEntry, AMissingEntryGivesTheFailureDescription) {
  CTempDir dir;
  CFakeClock clock;
  std::string error;
  EXPECT_FALSE(DeletePathEntry(dir / "missing", error, clock));
  // A missing entry uses the file failure wording, while the denied deletion in the next test uses
  // the plain system text.
  EXPECT_EQ(error, FileFailureDescription(ENOENT));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(clock.Sleeps(), 0);
}

TEST(DeletePathEntry, AFailedDeletionGivesTheSystemTextAndLeavesBitsAndTimes) {
  CTempDir dir;
  RunUnprivileged(dir, [](const std::string& work) {
    const std::string folder = work + "/locked";
    const std::string file = folder + "/ro.txt";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteFileBytes(file, "x");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    SetTimes(file, {1000000000, 111}, {1086480000, 222});
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    CFakeClock clock;
    std::string error;
    EXPECT_FALSE(DeletePathEntry(file, error, clock));
    EXPECT_EQ(error, SystemErrorText(EACCES));
    const struct stat st = LStat(file);
    // If the deletion loosens the file's bits on its way, they must be back once it has failed,
    // and the times must be as before.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1086480000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 222);
    EXPECT_EQ(st.st_atim.tv_nsec, 111);
  });
}

// A plain rename would silently replace "b", so the move has to refuse an existing target itself,
// and both files must come through unchanged.
TEST(MoveRetry, RenamesButNeverReplacesAnExistingTarget) {
  CTempDir dir;
  CFakeClock clock;
  std::string error;
  WriteFileBytes(dir / "a", "A");
  WriteFileBytes(dir / "b", "B");
  EXPECT_FALSE(MoveRetry(dir / "a", dir / "b", error, clock));
  EXPECT_EQ(error, SystemErrorText(EEXIST));
  EXPECT_EQ(ReadFileBytes(dir / "a"), "A");
  EXPECT_EQ(ReadFileBytes(dir / "b"), "B");
  // A dangling link holds its name too.
  ASSERT_EQ(::symlink("nowhere", (dir / "c").c_str()), 0);
  EXPECT_FALSE(MoveRetry(dir / "a", dir / "c", error, clock));
  // A taken name is a lasting failure, so neither attempt waits for it to become free.
  EXPECT_EQ(clock.Sleeps(), 0);

  EXPECT_TRUE(MoveRetry(dir / "a", dir / "new name", error, clock));
  EXPECT_EQ(error, "");
  EXPECT_EQ(ReadFileBytes(dir / "new name"), "A");
  EXPECT_FALSE(Exists(dir / "a"));
}

TEST(OpenRetry, ResultsForMissingFoldersMissingFilesAndOpens) {
  CTempDir dir;
  CFakeClock clock;
  CFileHandle file;
  EXPECT_EQ(OpenRetry(file, dir / "none/a.txt", EOpenMode::kWrite, 1000, clock), EOpenResult::kNoFolder);
  EXPECT_EQ(OpenRetry(file, dir / "a.txt", EOpenMode::kRead, 1000, clock), EOpenResult::kNoFile);
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  // A folder opened for reading gives the same result as a missing file.
  EXPECT_EQ(OpenRetry(file, dir / "folder", EOpenMode::kRead, 1000, clock), EOpenResult::kNoFile);

  ASSERT_EQ(OpenRetry(file, dir / "a.txt", EOpenMode::kWrite, 1000, clock), EOpenResult::kOpened);
  ASSERT_EQ(::write(file.Fd(), "one", 3), 3);
  // The handle is still open from the write above. The call accepts that and leaves it on the
  // newly opened file.
  ASSERT_EQ(OpenRetry(file, dir / "a.txt", EOpenMode::kAppend, 1000, clock), EOpenResult::kOpened);
  ASSERT_EQ(::write(file.Fd(), "two", 3), 3);
  file.Close();
  EXPECT_EQ(ReadFileBytes(dir / "a.txt"), "onetwo");
  ASSERT_EQ(OpenRetry(file, dir / "a.txt", EOpenMode::kRead, 1000, clock), EOpenResult::kOpened);
  char buffer[8] = {};
  EXPECT_EQ(::read(file.Fd(), buffer, sizeof buffer), 6);
  // Write mode cuts the existing file, which the empty contents below confirm.
  ASSERT_EQ(OpenRetry(file, dir / "a.txt", EOpenMode::kWrite, 1000, clock), EOpenResult::kOpened);
  file.Close();
  EXPECT_EQ(ReadFileBytes(dir / "a.txt"), "");
  EXPECT_EQ(clock.Sleeps(), 0);
}

TEST(OpenRetry, NeverOpensThroughALinkAndDoesNotHangOnAFifo) {
  CTempDir dir;
  CFakeClock clock;
  CFileHandle file;
  WriteFileBytes(dir / "target", "kept");
  ASSERT_EQ(::symlink("target", (dir / "link").c_str()), 0);
  int failure = 0;
  for (EOpenMode mode : {EOpenMode::kRead, EOpenMode::kWrite, EOpenMode::kAppend}) {
    EXPECT_EQ(OpenRetry(file, dir / "link", mode, 1000, clock, &failure), EOpenResult::kFailed);
    // ELOOP is final in every mode, so it comes back without a sleep. In write mode, following the
    // link would have emptied "target".
    EXPECT_EQ(failure, ELOOP);
  }
  EXPECT_EQ(ReadFileBytes(dir / "target"), "kept");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // The fifo has no writer, and a blocking open for reading would wait for one forever.
  EXPECT_EQ(OpenRetry(file, dir / "fifo", EOpenMode::kRead, 1000, clock), EOpenResult::kOpened);
  EXPECT_EQ(clock.Sleeps(), 0);
}

TEST(OpenRetry, AnUnreadableFileTimesOutAfterTheCallersLimit) {
  CTempDir dir;
  RunUnprivileged(dir, [](const std::string& work) {
    WriteFileBytes(work + "/secret", "x");
    ASSERT_EQ(::chmod((work + "/secret").c_str(), 0000), 0);
    CFakeClock clock;
    CFileHandle file;
    int failure = 0;
    EXPECT_EQ(OpenRetry(file, work + "/secret", EOpenMode::kRead, 1000, clock, &failure), EOpenResult::kFailed);
    EXPECT_EQ(failure, EACCES);
    EXPECT_EQ(clock.Slept(), 1200u);  // 200 ms steps until more than 1000 ms
  });
}

// Reading needs an existing file in an existing folder; the file then reads and writes
// blocking, whatever kept the open from waiting, and appends where asked.
TEST(OpenRetry, ReadingTellsAMissingFolderFromAMissingFileAndEveryOpenBlocks) {
  CTempDir dir;
  CFakeClock clock;
  CFileHandle file;
  EXPECT_EQ(OpenRetry(file, dir / "none/a.txt", EOpenMode::kRead, 1000, clock), EOpenResult::kNoFolder);
  EXPECT_EQ(OpenRetry(file, dir / "a.txt", EOpenMode::kRead, 1000, clock), EOpenResult::kNoFile);
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  EXPECT_EQ(OpenRetry(file, dir / "folder", EOpenMode::kRead, 1000, clock), EOpenResult::kNoFile);
  // None of the failed opens may leave the handle holding a descriptor, the one on the folder
  // included.
  EXPECT_FALSE(file.IsOpen());

  WriteFileBytes(dir / "a.txt", "x");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const struct {
    const char* name;
    EOpenMode mode;
    int append;
  } cases[] = {
      {"a.txt", EOpenMode::kRead, 0},
      {"fifo", EOpenMode::kRead, 0},
      {"a.txt", EOpenMode::kWrite, 0},
      {"a.txt", EOpenMode::kAppend, O_APPEND},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(OpenRetry(file, dir / c.name, c.mode, 1000, clock), EOpenResult::kOpened) << c.name;
    // The flags are read back from the descriptor, so they show its state after the open, not what
    // was asked for at the open.
    const int flags = ::fcntl(file.Fd(), F_GETFL);
    EXPECT_EQ(flags & O_NONBLOCK, 0) << c.name << " " << static_cast<int>(c.mode);
    EXPECT_EQ(flags & O_APPEND, c.append) << c.name << " " << static_cast<int>(c.mode);
  }
  EXPECT_EQ(clock.Sleeps(), 0);
}

TEST(UniqueNumberedPath, SkipsEveryTakenNumber) {
  CTempDir dir;
  std::string path;
  ASSERT_TRUE(UniqueNumberedPath(dir.Path(), "quobk@%d$fd", path));
  EXPECT_EQ(path, dir / "quobk@0$fd");
  // A folder takes a number just as a file does: 0 is held by this one, 1 by the file below, which
  // leaves 2.
  ASSERT_EQ(::mkdir((dir / "quobk@0$fd").c_str(), 0700), 0);
  WriteFileBytes(dir / "quobk@1$fd", "");
  ASSERT_TRUE(UniqueNumberedPath(dir.Path(), "quobk@%d$fd", path));
  EXPECT_EQ(path, dir / "quobk@2$fd");
}

TEST(NumberedName, PutsTheNumberBeforeTheExtensionAndStaysWithinTheLimit) {
  const struct {
    std::string name;
    // Only the last dot starts an extension, so "a.tar.gz" becomes "a.tar (2).gz". A leading dot
    // starts none, and the 40 characters after "x." are too long to count as one, so there the
    // number goes at the end.
    std::string expected;
  } cases[] = {
      {"a.txt", "a (2).txt"},        {"a", "a (2)"},
      {".profile", ".profile (2)"},  {"a.tar.gz", "a.tar (2).gz"},
      {"日本.txt", "日本 (2).txt"}, {"x." + std::string(40, 'e'), "x." + std::string(40, 'e') + " (2)"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberedName(c.name, 2, " (", ")", 255), c.expected) << c.name;

  const std::string longName = std::string(251, 'n') + ".txt";
  const std::string numbered = NumberedName(longName, 12, " (", ")", 255);
  // 246 bytes of the stem remain: 246 + 5 for " (12)" + 4 for ".txt" = 255. The stem gives way,
  // never the number or the extension.
  EXPECT_EQ(numbered.size(), 255u);
  EXPECT_EQ(numbered.substr(numbered.size() - 9), " (12).txt");
  // Cut on a character boundary: 3-byte characters, 10 bytes of room for the stem.
  const std::string cut = NumberedName("あいうえお.txt", 2, ".", "", 16);
  // Three characters use 9 of the 10 bytes and a fourth would need 12. The result has 15 bytes,
  // one under the limit, rather than half a character.
  EXPECT_EQ(cut, "あいう.2.txt");
}

TEST(IsFolderEmpty, AnyEntryCountsAndAnUnlistableFolderIsEmpty) {
  CTempDir dir;
  CFakeClock clock;
  EXPECT_TRUE(IsFolderEmpty(dir.Path(), clock));
  WriteFileBytes(dir / ".hidden", "");
  EXPECT_FALSE(IsFolderEmpty(dir.Path(), clock));
  // True is also the answer when the folder cannot be listed, so it does not prove that there is
  // nothing inside.
  EXPECT_TRUE(IsFolderEmpty(dir / "missing", clock));
  RunUnprivileged(dir, [](const std::string& work) {
    ASSERT_EQ(::mkdir((work + "/closed").c_str(), 0755), 0);
    WriteFileBytes(work + "/closed/a", "");
    // 0311 lets the owner enter the folder and write to it but not list it, which is exactly the
    // step that fails here.
    ASSERT_EQ(::chmod((work + "/closed").c_str(), 0311), 0);
    CFakeClock slow;
    EXPECT_TRUE(IsFolderEmpty(work + "/closed", slow));
    EXPECT_EQ(slow.Slept(), 7000u);  // 1000 ms steps until more than 6000 ms
  });
}

TEST(RemoveTreeSilently, DeletesReadOnlyTreesButNothingBehindALink) {
  CTempDir dir;
  const std::string tree = dir / "tree";
  ASSERT_TRUE(CreateFolderPath(tree + "/a/b"));
  WriteFileBytes(tree + "/a/b/f", "x");
  WriteFileBytes(tree + "/top", "x");
  ASSERT_EQ(::mkdir((dir / "outside").c_str(), 0755), 0);
  WriteFileBytes(dir / "outside/keep", "kept");
  ASSERT_EQ(::symlink((dir / "outside").c_str(), (tree + "/a/link").c_str()), 0);
  ASSERT_EQ(::chmod((tree + "/a/b/f").c_str(), 0444), 0);
  ASSERT_EQ(::chmod((tree + "/a/b").c_str(), 0500), 0);
  // The bits are taken away from the inside out, because once "a" is closed an ordinary user can
  // no longer reach "a/b". To delete the tree, such a user has to get the rights back on the way
  // down.
  ASSERT_EQ(::chmod((tree + "/a").c_str(), 0000), 0);
  EXPECT_TRUE(RemoveTreeSilently(tree));
  EXPECT_FALSE(Exists(tree));
  // The link inside the tree is removed as an entry. Descending through it would have deleted this
  // file.
  EXPECT_EQ(ReadFileBytes(dir / "outside/keep"), "kept");
  EXPECT_TRUE(RemoveTreeSilently(tree));  // already gone
  // A link given as the tree goes itself.
  ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "link").c_str()), 0);
  EXPECT_TRUE(RemoveTreeSilently(dir / "link"));
  EXPECT_EQ(ReadFileBytes(dir / "outside/keep"), "kept");
}

TEST(AwkwardNames, SurviveMoveAndDelete) {
  CTempDir dir;
  CFakeClock clock;
  ASSERT_EQ(::mkdir((dir / "moved").c_str(), 0755), 0);
  for (const std::string& name : AwkwardNames()) {
    WriteFileBytes(dir / name, name);
    std::string error;
    // The slash operator binds tighter than the plus, so the name is appended unchanged to the
    // path ending in "moved/".
    ASSERT_TRUE(MoveRetry(dir / name, dir / "moved/" + name, error, clock)) << name << error;
    EXPECT_TRUE(DeletePathEntry(dir / "moved/" + name, error, clock)) << name << error;
  }
  // Every name was moved in and deleted again, so a leftover here would mean that a delete hit the
  // wrong entry.
  EXPECT_TRUE(IsFolderEmpty(dir / "moved", clock));
}

// Children of this process that have ended but were not reaped.
}  // namespace
}  // namespace ostrivane
