#include "platform/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <random>

#include "support/as_other_user.h"
#include "core/try_err.h"
#include "platform/local_time.h"
#include "platform/system_error.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::CFakeClock;
using test::CTempDir;
using test::ReadFileBytes;
using test::RunUnprivileged;
using test::WriteFileBytes;

// A fake clock that runs an action once its sleeps have carried it past a point in time
// (counted from its creation), such as a lock that goes away after three seconds.
class CActionClock final : public IClock {
 public:
  CActionClock(uint64_t afterMs, std::function<void()> action)
      : m_nStart(m_clock.TickCount()), m_nAfter(afterMs), m_action(std::move(action)) {}
  uint64_t TickCount() override { return m_clock.TickCount(); }
  void Sleep(uint32_t milliseconds) override {
    m_clock.Sleep(milliseconds);
    if (m_action && m_clock.TickCount() - m_nStart >= m_nAfter) {
      m_action();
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

struct stat LStat(const std::string& path) {
  struct stat st{};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

bool Exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

void SetTimes(const std::string& path, timespec access, timespec write) {
  const timespec both[2] = {access, write};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), both, AT_SYMLINK_NOFOLLOW), 0) << path;
}

CCopyTimes TimesOf(const std::string& path) {
  const struct stat st = LStat(path);
  CCopyTimes times;
  times.m_ftWrite = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  times.m_ftAccess = FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  return times;
}

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

CCopyBuffers Buffers(size_t size) {
  CCopyBuffers buffers;
  EXPECT_TRUE(buffers.Allocate(size, nullptr));
  EXPECT_TRUE(buffers.AllocateVerify(size, nullptr));
  return buffers;
}

// Runs body in a forked child and returns its exit code (-1 when it did not exit).
int InChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string OpenMessage(const std::string& path, int error) {
  return "ファイルをオープンすることができません\n" + path + "\n" + FileFailureDescription(error);
}

// Names that trip up quoting, escaping, character handling and length limits.
const std::vector<std::string>& AwkwardNames() {
  static const std::vector<std::string> names = {
      "a b.txt",          "quote\"and'apostrophe", "<angle>&amp;", "#hash#", "new\nline",
      "bad\xff\xfe utf8", "日本語ﾌｧｲﾙ名.txt",   "-dash",        std::string(255, 'n'),
  };
  return names;
}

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
    int kind;
  } cases[] = {{"missing", 0}, {"file", 1},     {"folder", 2}, {"to-file", 1},
               {"to-folder", 1}, {"dangling", 1}, {"fifo", 1}};
  for (const auto& c : cases) EXPECT_EQ(PathKind(dir / c.name), c.kind) << c.name;
  EXPECT_EQ(PathKind(""), 0);
}

TEST(CreateFolderPath, CreatesEveryMissingFolderFromTheLeft) {
  CTempDir dir;
  EXPECT_EQ(CreateFolderPath(dir / "a/b c/日本/d"), 1);
  EXPECT_EQ(PathKind(dir / "a/b c/日本/d"), 2);
  EXPECT_EQ(CreateFolderPath(dir / "a/b c/日本/d"), 1);  // already there
  EXPECT_EQ(CreateFolderPath(dir / "a/./x/../y/"), 1);
  EXPECT_EQ(PathKind(dir / "a/y"), 2);
}

TEST(CreateFolderPath, FailsOnAFileOrALinkWhereAFolderIsExpected) {
  CTempDir dir;
  WriteFileBytes(dir / "file", "x");
  ASSERT_EQ(::mkdir((dir / "elsewhere").c_str(), 0755), 0);
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "link").c_str()), 0);
  int error = 0;
  EXPECT_EQ(CreateFolderPath(dir / "file/sub", {}, &error), 0);
  EXPECT_EQ(error, ENOTDIR);
  error = 0;
  EXPECT_EQ(CreateFolderPath(dir / "link/sub", {}, &error), 0);
  EXPECT_EQ(error, ENOTDIR);
  EXPECT_EQ(CreateFolderPath(dir / "link", {}, &error), 0);
  EXPECT_FALSE(Exists(dir / "elsewhere/sub"));
  // A link the user chose as the root is resolved; below it links are still refused.
  EXPECT_EQ(CreateFolderPath(dir / "link/sub", dir / "link"), 1);
  EXPECT_EQ(PathKind(dir / "elsewhere/sub"), 2);
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "elsewhere/sub/inner").c_str()), 0);
  EXPECT_EQ(CreateFolderPath(dir / "link/sub/inner/x", dir / "link"), 0);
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
  EXPECT_EQ(RemoveFolderRetry(folder, clock, &error), 0);
  EXPECT_EQ(error, ENOTEMPTY);
  EXPECT_EQ(clock.Slept(), 5500u);  // tries at 0, 500, ..., 5500 ms
  EXPECT_EQ(clock.Sleeps(), 11);

  CActionClock released(3000, [&] { ::unlink((folder + "/held").c_str()); });
  EXPECT_EQ(RemoveFolderRetry(folder, released, &error), 1);
  EXPECT_EQ(released.Slept(), 3000u);
  EXPECT_FALSE(Exists(folder));
}

TEST(RetryTiming, LastingFailuresGiveUpAtOnce) {
  CTempDir dir;
  CFakeClock clock;
  int error = 0;
  EXPECT_EQ(DeleteRetry(dir / "missing", clock, &error), 0);
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(RemoveFolderRetry(dir / "missing", clock, &error), 0);
  std::string text;
  EXPECT_EQ(MoveRetry(dir / "missing", dir / "other", text, clock), 0);
  EXPECT_EQ(clock.Sleeps(), 0);
}

TEST(DeleteRetry, AFileLockedForThreeSecondsGoesAndOneLockedForSixFails) {
  CTempDir dir;
  RunUnprivileged(dir, [](const std::string& work) {
    const std::string locked = work + "/locked";
    ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
    WriteFileBytes(locked + "/a.txt", "x");
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);

    CActionClock six(6000, [&] { ::chmod(locked.c_str(), 0755); });
    int error = 0;
    EXPECT_EQ(DeleteRetry(locked + "/a.txt", six, &error), 0);
    EXPECT_EQ(error, EACCES);
    EXPECT_EQ(six.Slept(), 5500u);
    EXPECT_TRUE(Exists(locked + "/a.txt"));

    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    CActionClock three(3000, [&] { ::chmod(locked.c_str(), 0755); });
    EXPECT_EQ(DeleteRetry(locked + "/a.txt", three, &error), 1);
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
  EXPECT_EQ(DeletePathEntry(dir / "ro.txt", error, clock), 1);
  EXPECT_EQ(error, "");
  EXPECT_FALSE(Exists(dir / "ro.txt"));

  ASSERT_EQ(::mkdir((dir / "ro-folder").c_str(), 0555), 0);
  EXPECT_EQ(DeletePathEntry(dir / "ro-folder", error, clock), 1);
  EXPECT_FALSE(Exists(dir / "ro-folder"));

  // The link goes; its target keeps its contents and its permission bits.
  WriteFileBytes(dir / "target", "kept");
  ASSERT_EQ(::chmod((dir / "target").c_str(), 0444), 0);
  ASSERT_EQ(::symlink("target", (dir / "link").c_str()), 0);
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  WriteFileBytes(dir / "folder/inside", "kept");
  ASSERT_EQ(::symlink("folder", (dir / "folder-link").c_str()), 0);
  EXPECT_EQ(DeletePathEntry(dir / "link", error, clock), 1);
  EXPECT_EQ(DeletePathEntry(dir / "folder-link", error, clock), 1);
  EXPECT_FALSE(Exists(dir / "link"));
  EXPECT_FALSE(Exists(dir / "folder-link"));
  EXPECT_EQ(LStat(dir / "target").st_mode & 07777, 0444u);
  EXPECT_EQ(ReadFileBytes(dir / "folder/inside"), "kept");
}

TEST(DeletePathEntry, AMissingEntryGivesTheFailureDescription) {
  CTempDir dir;
  CFakeClock clock;
  std::string error;
  EXPECT_EQ(DeletePathEntry(dir / "missing", error, clock), 0);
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
    EXPECT_EQ(DeletePathEntry(file, error, clock), 0);
    EXPECT_EQ(error, SystemErrorText(EACCES));
    const struct stat st = LStat(file);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1086480000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 222);
    EXPECT_EQ(st.st_atim.tv_nsec, 111);
  });
}

TEST(MoveRetry, RenamesButNeverReplacesAnExistingTarget) {
  CTempDir dir;
  CFakeClock clock;
  std::string error;
  WriteFileBytes(dir / "a", "A");
  WriteFileBytes(dir / "b", "B");
  EXPECT_EQ(MoveRetry(dir / "a", dir / "b", error, clock), 0);
  EXPECT_EQ(error, SystemErrorText(EEXIST));
  EXPECT_EQ(ReadFileBytes(dir / "a"), "A");
  EXPECT_EQ(ReadFileBytes(dir / "b"), "B");
  // A dangling link holds its name too.
  ASSERT_EQ(::symlink("nowhere", (dir / "c").c_str()), 0);
  EXPECT_EQ(MoveRetry(dir / "a", dir / "c", error, clock), 0);
  EXPECT_EQ(clock.Sleeps(), 0);

  EXPECT_NE(MoveRetry(dir / "a", dir / "new name", error, clock), 0);
  EXPECT_EQ(error, "");
  EXPECT_EQ(ReadFileBytes(dir / "new name"), "A");
  EXPECT_FALSE(Exists(dir / "a"));
}

TEST(OpenRetry, ResultsForMissingFoldersMissingFilesAndOpens) {
  CTempDir dir;
  CFakeClock clock;
  CFileHandle file;
  EXPECT_EQ(OpenRetry(file, dir / "none/a.txt", EOpenMode::kWrite, 1000, clock), -1);
  EXPECT_EQ(OpenRetry(file, dir / "a.txt", EOpenMode::kRead, 1000, clock), -2);
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  EXPECT_EQ(OpenRetry(file, dir / "folder", EOpenMode::kRead, 1000, clock), -2);

  ASSERT_EQ(OpenRetry(file, dir / "a.txt", EOpenMode::kWrite, 1000, clock), 0);
  ASSERT_EQ(::write(file.Fd(), "one", 3), 3);
  ASSERT_EQ(OpenRetry(file, dir / "a.txt", EOpenMode::kAppend, 1000, clock), 0);
  ASSERT_EQ(::write(file.Fd(), "two", 3), 3);
  file.Close();
  EXPECT_EQ(ReadFileBytes(dir / "a.txt"), "onetwo");
  ASSERT_EQ(OpenRetry(file, dir / "a.txt", EOpenMode::kRead, 1000, clock), 0);
  char buffer[8] = {};
  EXPECT_EQ(::read(file.Fd(), buffer, sizeof buffer), 6);
  ASSERT_EQ(OpenRetry(file, dir / "a.txt", EOpenMode::kWrite, 1000, clock), 0);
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
    EXPECT_EQ(OpenRetry(file, dir / "link", mode, 1000, clock, &failure), -3);
    EXPECT_EQ(failure, ELOOP);
  }
  EXPECT_EQ(ReadFileBytes(dir / "target"), "kept");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(OpenRetry(file, dir / "fifo", EOpenMode::kRead, 1000, clock), 0);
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
    EXPECT_EQ(OpenRetry(file, work + "/secret", EOpenMode::kRead, 1000, clock, &failure), -3);
    EXPECT_EQ(failure, EACCES);
    EXPECT_EQ(clock.Slept(), 1200u);  // 200 ms steps until more than 1000 ms
  });
}

class CopyFileDataTest : public ::testing::Test {
 protected:
  CTempDir m_dir;
  CFakeClock m_clock;
  CCopyBuffers m_buffers = Buffers(4096);
  CSourceStatus m_status;
  std::string m_error;

  int Copy(const std::string& from, const std::string& to, const CCopyTimes& times) {
    return CopyFileData(from, to, m_status, times, m_error, m_buffers, m_clock);
  }
  int Copy(const std::string& from, const std::string& to) { return Copy(from, to, TimesOf(from)); }
};

TEST_F(CopyFileDataTest, CopiesContentsInBlocksWithNanosecondTimesAndPermissionBits) {
  const std::string source = m_dir / "src.bin";
  const std::string data = RandomBytes(3 * 4096 + 123, 1);
  WriteFileBytes(source, data);
  ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
  SetTimes(source, {1000000000, 987654321}, {1086480000, 123456789});

  ASSERT_EQ(Copy(source, m_dir / "dst.bin"), 1) << m_error;
  EXPECT_EQ(m_error, "");
  const struct stat st = LStat(m_dir / "dst.bin");  // before a read moves the access time
  EXPECT_EQ(ReadFileBytes(m_dir / "dst.bin"), data);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1086480000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
  EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
  EXPECT_EQ(st.st_atim.tv_nsec, 987654321);
  EXPECT_EQ(m_status.m_nSize, data.size());
  EXPECT_EQ(m_status.m_nMode, 0640u);
  EXPECT_EQ(m_status.m_nAttr, 1);
  EXPECT_EQ(m_status.m_ftWrite, FileTimeFromUnix(1086480000, 123456789));
}

TEST_F(CopyFileDataTest, TimesComeFromTheGivenInformation) {
  const std::string source = m_dir / "src";
  WriteFileBytes(source, "data");
  SetTimes(source, {1000000000, 0}, {1086480000, 0});
  // The scan saw other times (the file changed since): those are the ones set.
  CCopyTimes scanned;
  scanned.m_ftWrite = FileTimeFromUnix(946684800, 1234500);
  scanned.m_ftAccess = FileTimeFromUnix(946684801, 0);
  ASSERT_EQ(Copy(source, m_dir / "given", scanned), 1);
  struct stat st = LStat(m_dir / "given");
  EXPECT_EQ(st.st_mtim.tv_sec, 946684800);
  EXPECT_EQ(st.st_mtim.tv_nsec, 1234500);
  EXPECT_EQ(st.st_atim.tv_sec, 946684801);
  // Without a last-write time no time is set.
  ASSERT_EQ(Copy(source, m_dir / "none", CCopyTimes{}), 1);
  st = LStat(m_dir / "none");
  EXPECT_GT(st.st_mtim.tv_sec, 1086480000);
}

TEST_F(CopyFileDataTest, AnEmptyFileGetsTheSourcesTimes) {
  const std::string source = m_dir / "empty";
  WriteFileBytes(source, "");
  SetTimes(source, {1086480000, 5}, {1086480000, 500});
  ASSERT_EQ(Copy(source, m_dir / "copy"), 1);
  const struct stat st = LStat(m_dir / "copy");
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1086480000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 500);
  EXPECT_EQ(st.st_atim.tv_nsec, 5);
}

TEST_F(CopyFileDataTest, PermissionBitsAreKeptReadOnlyIncluded) {
  for (mode_t mode : {0600u, 0444u, 0755u, 0640u, 0400u}) {
    const std::string source = m_dir / ("mode" + std::to_string(mode));
    WriteFileBytes(source, "x");
    ASSERT_EQ(::chmod(source.c_str(), mode), 0);
    ASSERT_EQ(Copy(source, source + ".copy"), 1) << m_error;
    EXPECT_EQ(LStat(source + ".copy").st_mode & 07777, mode);
    EXPECT_EQ(m_status.m_nAttr, (mode & S_IWUSR) ? 1 : 3);
  }
  WriteFileBytes(m_dir / ".hidden", "x");
  ASSERT_EQ(::chmod((m_dir / ".hidden").c_str(), 0400), 0);
  ASSERT_EQ(Copy(m_dir / ".hidden", m_dir / "shown"), 1);
  EXPECT_EQ(m_status.m_nAttr, 7);
}

TEST_F(CopyFileDataTest, AnExistingLongerDestinationIsReplaced) {
  WriteFileBytes(m_dir / "src", "short");
  WriteFileBytes(m_dir / "dst", RandomBytes(10000, 2));
  ASSERT_EQ(Copy(m_dir / "src", m_dir / "dst"), 1);
  EXPECT_EQ(ReadFileBytes(m_dir / "dst"), "short");
}

TEST_F(CopyFileDataTest, OwnerAndGroupAreKeptWhenRunningAsRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give files away";
  WriteFileBytes(m_dir / "src", "x");
  ASSERT_EQ(::chown((m_dir / "src").c_str(), test::kNobody, test::kNobody), 0);
  ASSERT_EQ(Copy(m_dir / "src", m_dir / "dst"), 1);
  EXPECT_EQ(LStat(m_dir / "dst").st_uid, test::kNobody);
  EXPECT_EQ(LStat(m_dir / "dst").st_gid, test::kNobody);
}

TEST_F(CopyFileDataTest, AMissingSourceOrFolderFailsWithAnEmptyTextAndTouchesNothing) {
  WriteFileBytes(m_dir / "dst", "old");
  EXPECT_EQ(Copy(m_dir / "missing", m_dir / "dst", CCopyTimes{}), 0);
  EXPECT_EQ(m_error, "");
  EXPECT_EQ(ReadFileBytes(m_dir / "dst"), "old");
  WriteFileBytes(m_dir / "src", "new");
  EXPECT_EQ(Copy(m_dir / "src", m_dir / "no folder/dst"), 0);
  EXPECT_EQ(m_error, "");
  EXPECT_FALSE(Exists(m_dir / "no folder"));
}

TEST_F(CopyFileDataTest, ASourceThatCannotBeOpenedLeavesTheDestinationUntouched) {
  RunUnprivileged(m_dir, [this](const std::string& work) {
    const std::string source = work + "/secret";
    const std::string destination = work + "/dst";
    WriteFileBytes(source, "new");
    ASSERT_EQ(::chmod(source.c_str(), 0000), 0);
    WriteFileBytes(destination, "old");
    SetTimes(destination, {1000000000, 0}, {1000000000, 0});
    EXPECT_EQ(Copy(source, destination, CCopyTimes{}), 0);
    EXPECT_EQ(m_error, OpenMessage(source, EACCES));
    EXPECT_EQ(m_clock.Slept(), 5200u);
    EXPECT_EQ(ReadFileBytes(destination), "old");
    EXPECT_EQ(LStat(destination).st_mtim.tv_sec, 1000000000);
  });
}

TEST_F(CopyFileDataTest, ADestinationThatCannotBeWrittenGivesTheOpenMessage) {
  RunUnprivileged(m_dir, [this](const std::string& work) {
    const std::string source = work + "/src";
    WriteFileBytes(source, "new");
    const std::string locked = work + "/locked";
    ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
    EXPECT_EQ(Copy(source, locked + "/dst"), 0);
    EXPECT_EQ(m_error, OpenMessage(locked + "/dst", EACCES));
    EXPECT_FALSE(Exists(locked + "/dst"));
    // A read-only destination is not written either.
    WriteFileBytes(work + "/ro", "old");
    ASSERT_EQ(::chmod((work + "/ro").c_str(), 0444), 0);
    EXPECT_EQ(Copy(source, work + "/ro"), 0);
    EXPECT_EQ(m_error, OpenMessage(work + "/ro", EACCES));
    EXPECT_EQ(ReadFileBytes(work + "/ro"), "old");
  });
}

TEST_F(CopyFileDataTest, ALinkAFifoOrAFolderAsTheDestinationIsRefused) {
  const std::string source = m_dir / "src";
  WriteFileBytes(source, "new");
  WriteFileBytes(m_dir / "target", "old");
  ASSERT_EQ(::symlink("target", (m_dir / "link").c_str()), 0);
  ASSERT_EQ(::symlink("absent", (m_dir / "dangling").c_str()), 0);
  ASSERT_EQ(::mkfifo((m_dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((m_dir / "folder").c_str(), 0755), 0);
  const struct {
    const char* name;
    int error;
  } cases[] = {{"link", ELOOP}, {"dangling", ELOOP}, {"fifo", ENOTSUP}, {"folder", EISDIR}};
  for (const auto& c : cases) {
    EXPECT_EQ(Copy(source, m_dir / c.name), 0) << c.name;
    EXPECT_EQ(m_error, OpenMessage(m_dir / c.name, c.error));
  }
  EXPECT_EQ(ReadFileBytes(m_dir / "target"), "old");
  EXPECT_FALSE(Exists(m_dir / "absent"));
  EXPECT_TRUE(S_ISLNK(LStat(m_dir / "link").st_mode));
  EXPECT_TRUE(S_ISFIFO(LStat(m_dir / "fifo").st_mode));
  EXPECT_EQ(m_clock.Sleeps(), 0);
}

TEST_F(CopyFileDataTest, TheSourceItselfUnderAnotherNameIsRefused) {
  const std::string source = m_dir / "src";
  WriteFileBytes(source, "precious");
  ASSERT_EQ(::link(source.c_str(), (m_dir / "hard").c_str()), 0);
  EXPECT_EQ(Copy(source, m_dir / "hard"), 0);
  EXPECT_EQ(m_error, OpenMessage(m_dir / "hard", EBUSY));
  EXPECT_EQ(Copy(source, source), 0);
  EXPECT_EQ(ReadFileBytes(source), "precious");
}

TEST_F(CopyFileDataTest, AFailureWhileWritingLeavesNoDestination) {
  const std::string source = m_dir / "src";
  WriteFileBytes(source, RandomBytes(64 * 1024, 3));
  WriteFileBytes(m_dir / "existing", "old");
  // In a child: a file size limit makes the write fail half-way (EFBIG).
  const int code = InChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{16 * 1024, 16 * 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    if (Copy(source, m_dir / "new") != 0 || Exists(m_dir / "new")) return 1;
    if (m_error != FileFailureDescription(EFBIG)) return 2;
    if (Copy(source, m_dir / "existing") != 0 || Exists(m_dir / "existing")) return 3;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

TEST_F(CopyFileDataTest, AcrossFileSystemsTheWorkBufferCarriesTheData) {
  struct stat here{}, shm{};
  if (::stat(m_dir.Path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  test::CScopedEnv tmp("TMPDIR", "/dev/shm");
  CTempDir other;
  const std::string data = RandomBytes(5 * 4096 + 7, 5);
  WriteFileBytes(m_dir / "src", data);
  WriteFileBytes(other / "dst", RandomBytes(9 * 4096, 6));
  ASSERT_EQ(Copy(m_dir / "src", other / "dst"), 1) << m_error;
  EXPECT_EQ(ReadFileBytes(other / "dst"), data);
}

TEST_F(CopyFileDataTest, AwkwardNamesCopy) {
  for (const std::string& name : AwkwardNames()) {
    const std::string source = m_dir / name;
    WriteFileBytes(source, name);
    ASSERT_TRUE(Exists(source)) << name;
    ASSERT_EQ(::mkdir((m_dir / "out").c_str(), 0755) == 0 || errno == EEXIST, true);
    ASSERT_EQ(Copy(source, m_dir / "out/" + name), 1) << name << ": " << m_error;
    EXPECT_EQ(ReadFileBytes(m_dir / "out/" + name), name);
  }
}

class VerifyCopyTest : public ::testing::Test {
 protected:
  CTempDir m_dir;
  CFakeClock m_clock;
  CCopyBuffers m_buffers = Buffers(1000);

  // The message of the job exception, or "" when the files are equal.
  std::string Verify(const std::string& destination) {
    try {
      EXPECT_EQ(VerifyCopy(m_dir / "src", destination, m_buffers, m_clock), 1);
    } catch (const CTryErr& err) {
      return err.m_strMessage;
    }
    return std::string();
  }
};

TEST_F(VerifyCopyTest, EqualFilesPassAndDifferencesGiveTheirMessages) {
  const std::string data = RandomBytes(4321, 4);
  WriteFileBytes(m_dir / "src", data);
  WriteFileBytes(m_dir / "same", data);
  std::string lastByte = data;
  lastByte.back() = static_cast<char>(lastByte.back() ^ 1);
  WriteFileBytes(m_dir / "last", lastByte);
  WriteFileBytes(m_dir / "short", data.substr(0, data.size() - 1));
  WriteFileBytes(m_dir / "long", data + "x");

  const std::string sizeMessage =
      "ｺﾋﾟｰ元ｻｲｽﾞとｺﾋﾟｰ先ｻｲｽﾞに相違があります\nｺﾋﾟｰは失敗している可能性があります\n" + (m_dir / "src");
  const std::string contentMessage =
      "ｺﾋﾟｰ元とｺﾋﾟｰ先のﾌｧｲﾙ内容に相違があります\nｺﾋﾟｰは失敗している可能性があります\n" + (m_dir / "src");
  EXPECT_EQ(Verify(m_dir / "same"), "");
  EXPECT_EQ(Verify(m_dir / "last"), contentMessage);
  EXPECT_EQ(Verify(m_dir / "short"), sizeMessage);
  EXPECT_EQ(Verify(m_dir / "long"), sizeMessage);
  WriteFileBytes(m_dir / "src", "");
  WriteFileBytes(m_dir / "empty", "");
  EXPECT_EQ(Verify(m_dir / "empty"), "");
}

TEST_F(VerifyCopyTest, OpenFailuresRaiseTheOpenMessage) {
  WriteFileBytes(m_dir / "src", "x");
  try {
    VerifyCopy(m_dir / "src", m_dir / "missing", m_buffers, m_clock);
    ADD_FAILURE() << "no exception";
  } catch (const CTryErr& err) {
    EXPECT_EQ(err.m_strMessage, "ファイルをオープンすることができません\n" + (m_dir / "missing"));
    EXPECT_EQ(err.m_nAppend, 0);
  }
  RunUnprivileged(m_dir, [this](const std::string& work) {
    WriteFileBytes(work + "/src", "x");
    WriteFileBytes(work + "/secret", "x");
    ASSERT_EQ(::chmod((work + "/secret").c_str(), 0000), 0);
    try {
      VerifyCopy(work + "/src", work + "/secret", m_buffers, m_clock);
      ADD_FAILURE() << "no exception";
    } catch (const CTryErr& err) {
      EXPECT_EQ(err.m_strMessage, "ファイルをオープンすることができません\n" + work + "/secret");
      EXPECT_NE(err.m_nAppend, 0);
      EXPECT_EQ(errno, EACCES);
    }
  });
}

TEST(BackupName, TakesTheFirstFreeNumber) {
  CTempDir dir;
  EXPECT_EQ(BackupName(dir.Path(), "a.txt"), dir / "B0#@_a.txt");
  WriteFileBytes(dir / "B0#@_a.txt", "");
  EXPECT_EQ(BackupName(dir.Path(), "a.txt"), dir / "B1#@_a.txt");
  ASSERT_EQ(::symlink("gone", (dir / "B1#@_a.txt").c_str()), 0);
  EXPECT_EQ(BackupName(dir.Path(), "a.txt"), dir / "B2#@_a.txt");
  for (int n = 2; n <= 999; ++n) WriteFileBytes(dir / ("B" + std::to_string(n) + "#@_a.txt"), "");
  EXPECT_EQ(BackupName(dir.Path(), "a.txt"), dir / "B999#@_a.txt");
}

TEST(UniqueNumberedPath, SkipsEveryTakenNumber) {
  CTempDir dir;
  std::string path;
  ASSERT_TRUE(UniqueNumberedPath(dir.Path(), "quobk@%d$fd", path));
  EXPECT_EQ(path, dir / "quobk@0$fd");
  ASSERT_EQ(::mkdir((dir / "quobk@0$fd").c_str(), 0700), 0);
  WriteFileBytes(dir / "quobk@1$fd", "");
  ASSERT_TRUE(UniqueNumberedPath(dir.Path(), "quobk@%d$fd", path));
  EXPECT_EQ(path, dir / "quobk@2$fd");
}

TEST(NumberedName, PutsTheNumberBeforeTheExtensionAndStaysWithinTheLimit) {
  const struct {
    std::string name;
    std::string expected;
  } cases[] = {
      {"a.txt", "a (2).txt"},        {"a", "a (2)"},
      {".profile", ".profile (2)"},  {"a.tar.gz", "a.tar (2).gz"},
      {"日本.txt", "日本 (2).txt"}, {"x." + std::string(40, 'e'), "x." + std::string(40, 'e') + " (2)"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberedName(c.name, 2, " (", ")", 255), c.expected) << c.name;

  const std::string longName = std::string(251, 'n') + ".txt";
  const std::string numbered = NumberedName(longName, 12, " (", ")", 255);
  EXPECT_EQ(numbered.size(), 255u);
  EXPECT_EQ(numbered.substr(numbered.size() - 9), " (12).txt");
  // Cut on a character boundary: 3-byte characters, 10 bytes of room for the stem.
  const std::string cut = NumberedName("あいうえお.txt", 2, ".", "", 16);
  EXPECT_EQ(cut, "あいう.2.txt");
}

TEST(IsFolderEmpty, AnyEntryCountsAndAnUnlistableFolderIsEmpty) {
  CTempDir dir;
  CFakeClock clock;
  EXPECT_EQ(IsFolderEmpty(dir.Path(), clock), 1);
  WriteFileBytes(dir / ".hidden", "");
  EXPECT_EQ(IsFolderEmpty(dir.Path(), clock), 0);
  EXPECT_EQ(IsFolderEmpty(dir / "missing", clock), 1);
  RunUnprivileged(dir, [](const std::string& work) {
    ASSERT_EQ(::mkdir((work + "/closed").c_str(), 0755), 0);
    WriteFileBytes(work + "/closed/a", "");
    ASSERT_EQ(::chmod((work + "/closed").c_str(), 0311), 0);
    CFakeClock slow;
    EXPECT_EQ(IsFolderEmpty(work + "/closed", slow), 1);
    EXPECT_EQ(slow.Slept(), 7000u);  // 1000 ms steps until more than 6000 ms
  });
}

TEST(RemoveTreeSilently, DeletesReadOnlyTreesButNothingBehindALink) {
  CTempDir dir;
  const std::string tree = dir / "tree";
  ASSERT_EQ(CreateFolderPath(tree + "/a/b"), 1);
  WriteFileBytes(tree + "/a/b/f", "x");
  WriteFileBytes(tree + "/top", "x");
  ASSERT_EQ(::mkdir((dir / "outside").c_str(), 0755), 0);
  WriteFileBytes(dir / "outside/keep", "kept");
  ASSERT_EQ(::symlink((dir / "outside").c_str(), (tree + "/a/link").c_str()), 0);
  ASSERT_EQ(::chmod((tree + "/a/b/f").c_str(), 0444), 0);
  ASSERT_EQ(::chmod((tree + "/a/b").c_str(), 0500), 0);
  ASSERT_EQ(::chmod((tree + "/a").c_str(), 0000), 0);
  EXPECT_EQ(RemoveTreeSilently(tree), 1);
  EXPECT_FALSE(Exists(tree));
  EXPECT_EQ(ReadFileBytes(dir / "outside/keep"), "kept");
  EXPECT_EQ(RemoveTreeSilently(tree), 1);  // already gone
  // A link given as the tree goes itself.
  ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "link").c_str()), 0);
  EXPECT_EQ(RemoveTreeSilently(dir / "link"), 1);
  EXPECT_EQ(ReadFileBytes(dir / "outside/keep"), "kept");
}

TEST(AwkwardNames, SurviveMoveAndDelete) {
  CTempDir dir;
  CFakeClock clock;
  ASSERT_EQ(::mkdir((dir / "moved").c_str(), 0755), 0);
  for (const std::string& name : AwkwardNames()) {
    WriteFileBytes(dir / name, name);
    std::string error;
    ASSERT_NE(MoveRetry(dir / name, dir / "moved/" + name, error, clock), 0) << name << error;
    EXPECT_EQ(DeletePathEntry(dir / "moved/" + name, error, clock), 1) << name << error;
  }
  EXPECT_EQ(IsFolderEmpty(dir / "moved", clock), 1);
}

// Children of this process that have ended but were not reaped.
int ZombieChildren() {
  int zombies = 0;
  DIR* proc = ::opendir("/proc");
  if (!proc) return 0;
  const std::string self = std::to_string(::getpid());
  while (const dirent* entry = ::readdir(proc)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;  // processes only
    const std::string stat = ReadFileBytes(std::string("/proc/") + entry->d_name + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size()) continue;
    // ") S ppid ..." : the state, then the parent's id.
    const char state = stat[close + 2];
    const std::string parent = stat.substr(close + 4, stat.find(' ', close + 4) - (close + 4));
    if (state == 'Z' && parent == self) ++zombies;
  }
  ::closedir(proc);
  return zombies;
}

// Polls for what a started program leaves behind (real time: the program runs on its own).
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    ::usleep(10000);
  }
  return done();
}

TEST(RunCommandLine, PassesEveryArgumentAsItIsAndLeavesNoZombie) {
  CTempDir dir;
  const std::string out = dir / "out";
  std::vector<std::string> arguments = {"-c", "printf '%s|' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"", out};
  for (const std::string& name : AwkwardNames()) arguments.push_back(name);
  arguments.push_back("$HOME `id` ; *");
  ASSERT_EQ(RunCommandLine("sh", arguments), 1);
  ASSERT_TRUE(WaitFor([&] { return Exists(out); }));
  std::string expected;
  for (size_t i = 3; i < arguments.size(); ++i) expected += arguments[i] + "|";
  EXPECT_EQ(ReadFileBytes(out), expected);
  EXPECT_TRUE(WaitFor([] { return ZombieChildren() == 0; }));

  EXPECT_EQ(RunCommandLine("ostrivane-no-such-program", {"x"}), 0);
  EXPECT_EQ(errno, ENOENT);
}

TEST(ShellOpen, RunsTheDesktopsOpenerWithThePath) {
  CTempDir dir;
  ASSERT_EQ(::mkdir((dir / "bin").c_str(), 0755), 0);
  WriteFileBytes(dir / "bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"$OPENED.tmp\" && mv \"$OPENED.tmp\" \"$OPENED\"\n");
  ASSERT_EQ(::chmod((dir / "bin/xdg-open").c_str(), 0755), 0);
  const std::string path = dir / "a log ＃1.txt";
  const std::string searchPath = (dir / "bin") + ":/usr/bin:/bin";
  test::CScopedEnv env("PATH", searchPath.c_str());
  test::CScopedEnv opened("OPENED", (dir / "opened").c_str());
  ASSERT_EQ(ShellOpen(path), 1);
  ASSERT_TRUE(WaitFor([&] { return Exists(dir / "opened"); }));
  EXPECT_EQ(ReadFileBytes(dir / "opened"), path);
  EXPECT_TRUE(WaitFor([] { return ZombieChildren() == 0; }));
}

}  // namespace
}  // namespace ostrivane
