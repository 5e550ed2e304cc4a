/*
 * Drives the file copy, verify and backup-name code against real files in temporary folders, with
 * a fake clock in place of waiting. The copy fixture builds a source, passes its times to
 * CopyFileData and then checks the destination's bytes, mode, owner and times, along with the
 * error text, the errno and the milliseconds slept. Cases that need denied permissions run through
 * RunUnprivileged, and the case that needs a file size limit runs in a forked child. Later tests
 * call the steps one by one, opening source and destination first and copying between the open
 * handles afterwards, so that the source can change in between.
 */
#include "platform/file_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "core/try_err.h"
#include "support/file_checks.h"
#include "platform/local_time.h"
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

// Reads the entry itself with LStat, without opening it. Call it before anything reads the file,
// because a read may move the access time.
CCopyTimes TimesOf(const std::string& path) {
  const struct stat st = LStat(path);
  CCopyTimes times;
  times.m_ftWrite = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  times.m_ftAccess = FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  return times;
}

// The seed fixes the bytes, so a failing run can be repeated. Tests give different seeds to
// contents that must not be mistaken for each other. Each byte is the low eight bits of one draw.
std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Fills both the copy buffer and the verify buffer, so the result serves CopyFileData and
// VerifyCopy alike. EXPECT is used because ASSERT cannot appear in a function that returns a
// value.
CCopyBuffers Buffers(size_t size) {
  CCopyBuffers buffers;
  EXPECT_TRUE(buffers.Allocate(size, nullptr));
  EXPECT_TRUE(buffers.AllocateVerify(size, nullptr));
  return buffers;
}

// Runs body in a forked child and returns its exit code (-1 when it did not exit).
int InChild(const std::function<int()>& body) {
  // Empties the stdio buffers before the fork. Otherwise the child would inherit pending output
  // and could print it a second time.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  // _exit ends the child without unwinding or running exit handlers, so the fixture's temporary
  // folder stays the parent's to clean up.
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal gives -1, which cannot be confused with the small codes that body
  // returns.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The text expected when an open fails: a fixed first line, the path, then the description of the
// errno, each on its own line.
std::string OpenMessage(const std::string& path, int error) {
  return "ファイルをオープンすることができません\n" + path + "\n" + FileFailureDescription(error);
}

// Keeps the outcome of the last copy in members, so that a test can look at the status, text and
// errno after the call. The fake clock adds up over the whole test, so its totals cover every copy
// made so far.
class CopyFileDataTest : public ::testing::Test {
 protected:
  CTempDir m_dir;
  CFakeClock m_clock;
  // A block of 4096 bytes is small enough for sources of a few kilobytes to need several rounds.
  CCopyBuffers m_buffers = Buffers(4096);
  CSourceStatus m_status;
  std::string m_error;
  int m_nFailure = 0;

  // Clears the errno first, so that a value seen afterwards comes from this call and not from an
  // earlier failed copy.
  bool Copy(const std::string& from, const std::string& to, const CCopyTimes& times) {
    m_nFailure = 0;
    return CopyFileData(from, to, m_status, times, m_error, m_buffers, m_clock, &m_nFailure);
  }
  // The argument is evaluated before the copy starts, so these are the source's times from before
  // it is read. A test whose source is missing passes its own times instead.
  bool Copy(const std::string& from, const std::string& to) { return Copy(from, to, TimesOf(from)); }
};

TEST_F(CopyFileDataTest, CopiesContentsInBlocksWithNanosecondTimesAndPermissionBits) {
  const std::string source = m_dir / "src.bin";
  // 12411 bytes make three full blocks and a last one of 123, which covers both the repeated and
  // the partial round.
  const std::string data = RandomBytes(3 * 4096 + 123, 1);
  WriteFileBytes(source, data);
  ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
  // The access time comes first and the modification time second, as the checks below show. All
  // four numbers differ, so swapped times or lost nanoseconds would be noticed.
  SetTimes(source, {1000000000, 987654321}, {1086480000, 123456789});

  ASSERT_TRUE(Copy(source, m_dir / "dst.bin")) << m_error;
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
  // A writable file whose name has no leading dot gives 1. The permission test below shows what is
  // added: 2 when the owner may not write, 4 for a leading dot.
  EXPECT_EQ(m_status.m_nAttr, 1);
  EXPECT_EQ(m_status.m_ftWrite, FileTimeFromUnix(1086480000, 123456789));
}

// The times set on the copy are those handed in, not those the source has when it is copied.
TEST_F(CopyFileDataTest, TimesComeFromTheGivenInformation) {
  const std::string source = m_dir / "src";
  WriteFileBytes(source, "data");
  SetTimes(source, {1000000000, 0}, {1086480000, 0});
  // The scan saw other times (the file changed since): those are the ones set.
  CCopyTimes scanned;
  scanned.m_ftWrite = FileTimeFromUnix(946684800, 1234500);
  scanned.m_ftAccess = FileTimeFromUnix(946684801, 0);
  ASSERT_TRUE(Copy(source, m_dir / "given", scanned));
  struct stat st = LStat(m_dir / "given");
  EXPECT_EQ(st.st_mtim.tv_sec, 946684800);
  EXPECT_EQ(st.st_mtim.tv_nsec, 1234500);
  EXPECT_EQ(st.st_atim.tv_sec, 946684801);
  // Without a last-write time no time is set.
  ASSERT_TRUE(Copy(source, m_dir / "none", CCopyTimes{}));
  st = LStat(m_dir / "none");
  // The destination keeps the time at which it was written, which comes from the real clock. It
  // can therefore only be compared with the source's older time, not with an exact value.
  EXPECT_GT(st.st_mtim.tv_sec, 1086480000);
}

// No data is written for an empty source, so the times must be set even when there is nothing to
// transfer.
TEST_F(CopyFileDataTest, AnEmptyFileGetsTheSourcesTimes) {
  const std::string source = m_dir / "empty";
  WriteFileBytes(source, "");
  SetTimes(source, {1086480000, 5}, {1086480000, 500});
  ASSERT_TRUE(Copy(source, m_dir / "copy"));
  const struct stat st = LStat(m_dir / "copy");
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1086480000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 500);
  EXPECT_EQ(st.st_atim.tv_nsec, 5);
}

// With 0444 and 0400 the finished copy is not writable by its owner, yet its contents must still
// have arrived through the handle already open.
TEST_F(CopyFileDataTest, PermissionBitsAreKeptReadOnlyIncluded) {
  for (mode_t mode : {0600u, 0444u, 0755u, 0640u, 0400u}) {
    // to_string prints the mode in decimal, so 0600 becomes "mode384". The name only has to differ
    // from one round to the next.
    const std::string source = m_dir / ("mode" + std::to_string(mode));
    WriteFileBytes(source, "x");
    ASSERT_EQ(::chmod(source.c_str(), mode), 0);
    ASSERT_TRUE(Copy(source, source + ".copy")) << m_error;
    EXPECT_EQ(LStat(source + ".copy").st_mode & 07777, mode);
    // Only the owner's write bit decides: 0444 and 0400 give 3, while 0600, 0640 and 0755 give 1.
    EXPECT_EQ(m_status.m_nAttr, (mode & S_IWUSR) ? 1 : 3);
  }
  WriteFileBytes(m_dir / ".hidden", "x");
  ASSERT_EQ(::chmod((m_dir / ".hidden").c_str(), 0400), 0);
  ASSERT_TRUE(Copy(m_dir / ".hidden", m_dir / "shown"));
  // 1 + 2 + 4: read-only and hidden. The hidden part follows the source's name, since the
  // destination "shown" has no leading dot.
  EXPECT_EQ(m_status.m_nAttr, 7);
}

// The old file has 10000 bytes and the new contents only 5. Without a cut, 9995 old bytes would
// remain behind them.
TEST_F(CopyFileDataTest, AnExistingLongerDestinationIsReplaced) {
  WriteFileBytes(m_dir / "src", "short");
  WriteFileBytes(m_dir / "dst", RandomBytes(10000, 2));
  ASSERT_TRUE(Copy(m_dir / "src", m_dir / "dst"));
  EXPECT_EQ(ReadFileBytes(m_dir / "dst"), "short");
}

TEST_F(CopyFileDataTest, OwnerAndGroupAreKeptWhenRunningAsRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give files away";
  WriteFileBytes(m_dir / "src", "x");
  // Gives the source an owner other than the user running the test. A copy that merely kept its
  // creator's ids would fail the checks below.
  ASSERT_EQ(::chown((m_dir / "src").c_str(), test::kNobody, test::kNobody), 0);
  ASSERT_TRUE(Copy(m_dir / "src", m_dir / "dst"));
  EXPECT_EQ(LStat(m_dir / "dst").st_uid, test::kNobody);
  EXPECT_EQ(LStat(m_dir / "dst").st_gid, test::kNobody);
}

// ENOENT comes back with an empty text, so the errno is what tells this failure from a success
// without a message.
TEST_F(CopyFileDataTest, AMissingSourceOrFolderFailsWithAnEmptyTextAndTouchesNothing) {
  WriteFileBytes(m_dir / "dst", "old");
  EXPECT_FALSE(Copy(m_dir / "missing", m_dir / "dst", CCopyTimes{}));
  EXPECT_EQ(m_error, "");
  EXPECT_EQ(m_nFailure, ENOENT);
  // The old contents survive because the destination is not touched until the source has been
  // opened.
  EXPECT_EQ(ReadFileBytes(m_dir / "dst"), "old");
  WriteFileBytes(m_dir / "src", "new");
  EXPECT_FALSE(Copy(m_dir / "src", m_dir / "no folder/dst"));
  EXPECT_EQ(m_error, "");
  EXPECT_EQ(m_nFailure, ENOENT);
  // The copy does not create missing folders on the way to its destination.
  EXPECT_FALSE(Exists(m_dir / "no folder"));
}

// Runs as an ordinary user because root may read a file whatever its permission bits say.
TEST_F(CopyFileDataTest, ASourceThatCannotBeOpenedLeavesTheDestinationUntouched) {
  RunUnprivileged(m_dir, [this](const std::string& work) {
    const std::string source = work + "/secret";
    const std::string destination = work + "/dst";
    WriteFileBytes(source, "new");
    ASSERT_EQ(::chmod(source.c_str(), 0000), 0);
    WriteFileBytes(destination, "old");
    SetTimes(destination, {1000000000, 0}, {1000000000, 0});
    EXPECT_FALSE(Copy(source, destination, CCopyTimes{}));
    EXPECT_EQ(m_error, OpenMessage(source, EACCES));
    // EACCES is retried, since a permission may come back. The total equals 26 sleeps of 200 ms,
    // the step that the OpenRetry tests also show.
    EXPECT_EQ(m_clock.Slept(), 5200u);
    EXPECT_EQ(ReadFileBytes(destination), "old");
    // The old time proves more than the old bytes do: the file was not even cut and written again
    // with the same contents.
    EXPECT_EQ(LStat(destination).st_mtim.tv_sec, 1000000000);
  });
}

TEST_F(CopyFileDataTest, ADestinationThatCannotBeWrittenGivesTheOpenMessage) {
  RunUnprivileged(m_dir, [this](const std::string& work) {
    const std::string source = work + "/src";
    WriteFileBytes(source, "new");
    const std::string locked = work + "/locked";
    // Mode 0555 lets the folder be searched but not written, so no new entry can be created in it.
    ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
    EXPECT_FALSE(Copy(source, locked + "/dst"));
    EXPECT_EQ(m_error, OpenMessage(locked + "/dst", EACCES));
    EXPECT_FALSE(Exists(locked + "/dst"));
    // A read-only destination is not written either.
    WriteFileBytes(work + "/ro", "old");
    // The folder is writable here, so the old file could be unlinked and made anew. The copy must
    // not take that way round the permission bits.
    ASSERT_EQ(::chmod((work + "/ro").c_str(), 0444), 0);
    EXPECT_FALSE(Copy(source, work + "/ro"));
    EXPECT_EQ(m_error, OpenMessage(work + "/ro", EACCES));
    EXPECT_EQ(ReadFileBytes(work + "/ro"), "old");
  });
}

// Every one of these destinations is refused with its own errno. The fifo has no reader, so an
// open that waited for one would hang the test.
TEST_F(CopyFileDataTest, ALinkAFifoOrAFolderAsTheDestinationIsRefused) {
  const std::string source = m_dir / "src";
  WriteFileBytes(source, "new");
  WriteFileBytes(m_dir / "target", "old");
  ASSERT_EQ(::symlink("target", (m_dir / "link").c_str()), 0);
  // Following this link would create "absent" in the folder, which is checked after the loop.
  ASSERT_EQ(::symlink("absent", (m_dir / "dangling").c_str()), 0);
  ASSERT_EQ(::mkfifo((m_dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((m_dir / "folder").c_str(), 0755), 0);
  const struct {
    const char* name;
    int error;
  } cases[] = {{"link", ELOOP}, {"dangling", ELOOP}, {"fifo", ENOTSUP}, {"folder", EISDIR}};
  for (const auto& c : cases) {
    EXPECT_FALSE(Copy(source, m_dir / c.name)) << c.name;
    EXPECT_EQ(m_error, OpenMessage(m_dir / c.name, c.error));
    EXPECT_EQ(m_nFailure, c.error) << c.name;
  }
  EXPECT_EQ(ReadFileBytes(m_dir / "target"), "old");
  EXPECT_FALSE(Exists(m_dir / "absent"));
  EXPECT_TRUE(S_ISLNK(LStat(m_dir / "link").st_mode));
  EXPECT_TRUE(S_ISFIFO(LStat(m_dir / "fifo").st_mode));
  // None of these errors would go away by waiting, so they must be reported without a single
  // sleep.
  EXPECT_EQ(m_clock.Sleeps(), 0);
}

// Both names lead to one inode, so cutting the destination would destroy the source before it is
// read. The identity has to be compared before the cut, and a mere comparison of paths would miss
// the hard link.
TEST_F(CopyFileDataTest, TheSourceItselfUnderAnotherNameIsRefused) {
  const std::string source = m_dir / "src";
  WriteFileBytes(source, "precious");
  ASSERT_EQ(::link(source.c_str(), (m_dir / "hard").c_str()), 0);
  EXPECT_FALSE(Copy(source, m_dir / "hard"));
  EXPECT_EQ(m_error, OpenMessage(m_dir / "hard", EBUSY));
  EXPECT_FALSE(Copy(source, source));
  EXPECT_EQ(ReadFileBytes(source), "precious");
}

TEST_F(CopyFileDataTest, AFailureWhileWritingLeavesNoDestination) {
  const std::string source = m_dir / "src";
  WriteFileBytes(source, RandomBytes(64 * 1024, 3));
  WriteFileBytes(m_dir / "existing", "old");
  // In a child: a file size limit makes the write fail half-way (EFBIG).
  const int code = InChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns EFBIG instead of killing the child.
    // Only 16 of the 64 KiB fit. The limit holds for the whole process and a lowered hard limit
    // cannot be raised again without privilege, hence the fork.
    const rlimit limit{16 * 1024, 16 * 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    // Failed assertions in the child would not reach the parent's test result, so each step has
    // its own exit code: 10 for the setup, 1 for a new destination, 2 for the error, 3 for an
    // existing destination.
    if (Copy(source, m_dir / "new") || Exists(m_dir / "new")) return 1;
    if (m_error != FileFailureDescription(EFBIG) || m_nFailure != EFBIG) return 2;
    // The old file is gone as well. It was cut when it was opened, so what is left would be a
    // partial copy under a valid name.
    if (Copy(source, m_dir / "existing") || Exists(m_dir / "existing")) return 3;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

TEST_F(CopyFileDataTest, AcrossFileSystemsTheWorkBufferCarriesTheData) {
  struct stat here{}, shm{};
  // Different device numbers prove that the two folders lie on different file systems. On a
  // machine where they are equal the test would only repeat the ordinary copy.
  if (::stat(m_dir.Path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  // Must be set before the next CTempDir is built, so that this folder is created below /dev/shm.
  test::CScopedEnv tmp("TMPDIR", "/dev/shm");
  CTempDir other;
  const std::string data = RandomBytes(5 * 4096 + 7, 5);
  WriteFileBytes(m_dir / "src", data);
  // The old file has 36864 bytes against 20487 new ones, so this path too has to get rid of the
  // surplus.
  WriteFileBytes(other / "dst", RandomBytes(9 * 4096, 6));
  ASSERT_TRUE(Copy(m_dir / "src", other / "dst")) << m_error;
  EXPECT_EQ(ReadFileBytes(other / "dst"), data);
}

// A sparse file: stretches of data (offset, bytes) with holes around them, and its length.
struct CSparseLayout {
  const char* name;
  // The stretches lie in rising order and do not overlap. Whatever they leave uncovered up to size
  // is a hole.
  std::vector<std::pair<off_t, size_t>> data;
  off_t size;
};

// Builds the layout at path; false when the file system keeps no holes.
bool MakeSparse(const std::string& path, const CSparseLayout& layout, unsigned seed) {
  // O_TRUNC matters because the same path is reused for each layout: blocks of the previous one
  // would otherwise remain where a hole is wanted.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_GE(fd, 0) << path;
  // Setting the length of an empty file makes all of it one hole. The writes below then fill only
  // the listed stretches.
  EXPECT_EQ(::ftruncate(fd, layout.size), 0);
  for (const auto& [offset, bytes] : layout.data) {
    // Each stretch gets its own seed, so data copied to the wrong offset would not match by
    // chance.
    const std::string chunk = RandomBytes(bytes, ++seed);
    EXPECT_EQ(::pwrite(fd, chunk.data(), chunk.size(), offset), static_cast<ssize_t>(chunk.size()));
  }
  ::close(fd);
  // st_blocks counts units of 512 bytes. The 16 MiB layout without data should take next to none,
  // far below the 8 MiB limit, while a file system that stores the zeros would use about the full
  // 16 MiB.
  return LStat(path).st_blocks * 512 < layout.size / 2;
}

TEST_F(CopyFileDataTest, HolesStayHolesAndTheContentsStayTheSame) {
  constexpr off_t kMiB = 1 << 20;
  const CSparseLayout layouts[] = {
      {"nothing but a hole", {}, 16 * kMiB},
      {"data, then a hole to the end", {{0, 5000}}, 4 * kMiB},
      {"a hole, data, a hole", {{2 * kMiB, 3 * 4096 + 1}}, 8 * kMiB},
      {"data, a hole, data to the end", {{0, 4096}, {5 * kMiB, 9000}}, 5 * kMiB + 9000},
  };
  // Within one file system the kernel copies; across two, the work buffer.
  std::vector<std::string> places = {m_dir.Path()};
  struct stat here{}, shm{};
  // Declared before the folder so that it is destroyed after it: the folder goes first, then
  // TMPDIR gets its old value back.
  std::unique_ptr<test::CScopedEnv> tmp;
  std::unique_ptr<CTempDir> other;
  if (::stat(m_dir.Path().c_str(), &here) == 0 && ::stat("/dev/shm", &shm) == 0 && here.st_dev != shm.st_dev) {
    tmp = std::make_unique<test::CScopedEnv>("TMPDIR", "/dev/shm");
    other = std::make_unique<CTempDir>();
    places.push_back(other->Path());
  }
  unsigned seed = 20;
  for (const std::string& place : places) {
    for (const CSparseLayout& layout : layouts) {
      SCOPED_TRACE(place + ": " + layout.name);
      const std::string source = m_dir / "sparse";
      // The copy is unlinked at the end of each round, so every layout starts with no destination
      // and no blocks left from the one before.
      const std::string copy = place + "/copy";
      // Steps of ten leave room for the seeds MakeSparse counts up, so no two layouts share data.
      // The first round passes 30 and its stretches would start at 31.
      if (!MakeSparse(source, layout, seed += 10)) GTEST_SKIP() << "the file system keeps no holes";
      ASSERT_TRUE(Copy(source, copy)) << m_error;
      const struct stat from = LStat(source);
      const struct stat to = LStat(copy);
      EXPECT_EQ(to.st_size, layout.size);
      // The allowance is 16 units of 512 bytes, or 8 KiB, for differences in how two file systems
      // allocate. Filling even the smallest hole here would take megabytes.
      EXPECT_LE(to.st_blocks, from.st_blocks + 16);  // a block or two more at most
      // Compared inside EXPECT_TRUE so that a failure does not print megabytes of bytes.
      EXPECT_TRUE(ReadFileBytes(copy) == ReadFileBytes(source));
      ::unlink(copy.c_str());
    }
  }
}

TEST_F(CopyFileDataTest, AwkwardNamesCopy) {
  for (const std::string& name : AwkwardNames()) {
    const std::string source = m_dir / name;
    // The name doubles as the contents, so a copy that ended up under another name would be
    // recognised.
    WriteFileBytes(source, name);
    ASSERT_TRUE(Exists(source)) << name;
    // The folder is made in the first round, and EEXIST is the expected answer in all later ones.
    ASSERT_EQ(::mkdir((m_dir / "out").c_str(), 0755) == 0 || errno == EEXIST, true);
    ASSERT_TRUE(Copy(source, m_dir / "out/" + name)) << name << ": " << m_error;
    EXPECT_EQ(ReadFileBytes(m_dir / "out/" + name), name);
  }
}

class VerifyCopyTest : public ::testing::Test {
 protected:
  CTempDir m_dir;
  CFakeClock m_clock;
  // Smaller than the test data on purpose: 4321 bytes take four full rounds and one of 321.
  CCopyBuffers m_buffers = Buffers(1000);

  // The message of the job exception, or "" when the files are equal.
  std::string Verify(const std::string& destination) {
    try {
      VerifyCopy(m_dir / "src", destination, m_buffers, m_clock);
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
  // Flipping one bit ensures that the byte differs whatever its random value was. As the very last
  // byte, it is found only if the final short block is compared too.
  lastByte.back() = static_cast<char>(lastByte.back() ^ 1);
  WriteFileBytes(m_dir / "last", lastByte);
  WriteFileBytes(m_dir / "short", data.substr(0, data.size() - 1));
  WriteFileBytes(m_dir / "long", data + "x");

  const std::string sizeMessage =
      "ｺﾋﾟｰ元ｻｲｽﾞとｺﾋﾟｰ先ｻｲｽﾞに相違があります\nｺﾋﾟｰは失敗している可能性があります\n" + (m_dir / "src");
  // Both messages name the source and not the destination, although the difference shows in the
  // destination.
  const std::string contentMessage =
      "ｺﾋﾟｰ元とｺﾋﾟｰ先のﾌｧｲﾙ内容に相違があります\nｺﾋﾟｰは失敗している可能性があります\n" + (m_dir / "src");
  EXPECT_EQ(Verify(m_dir / "same"), "");
  EXPECT_EQ(Verify(m_dir / "last"), contentMessage);
  EXPECT_EQ(Verify(m_dir / "short"), sizeMessage);
  EXPECT_EQ(Verify(m_dir / "long"), sizeMessage);
  // Two empty files count as equal: with nothing to read, there is no difference to report.
  WriteFileBytes(m_dir / "src", "");
  WriteFileBytes(m_dir / "empty", "");
  EXPECT_EQ(Verify(m_dir / "empty"), "");
}

TEST_F(VerifyCopyTest, OpenFailuresRaiseTheOpenMessage) {
  WriteFileBytes(m_dir / "src", "x");
  try {
    VerifyCopy(m_dir / "src", m_dir / "missing", m_buffers, m_clock);
    // Without this line a VerifyCopy that returned normally would let the test pass with nothing
    // checked.
    ADD_FAILURE() << "no exception";
  } catch (const CTryErr& err) {
    // Unlike the copy's open message, this one ends with the path and carries no description of
    // the error.
    EXPECT_EQ(err.m_strMessage, "ファイルをオープンすることができません\n" + (m_dir / "missing"));
    EXPECT_EQ(err.m_nAppend, 0);
  }
  RunUnprivileged(m_dir, [this](const std::string& work) {
    WriteFileBytes(work + "/src", "x");
    WriteFileBytes(work + "/secret", "x");
    ASSERT_EQ(::chmod((work + "/secret").c_str(), 0000), 0);
    int failure = 0;
    try {
      VerifyCopy(work + "/src", work + "/secret", m_buffers, m_clock, &failure);
      ADD_FAILURE() << "no exception";
    } catch (const CTryErr& err) {
      EXPECT_EQ(err.m_strMessage, "ファイルをオープンすることができません\n" + work + "/secret");
      // m_nAppend tells the two failures apart: 0 for a missing file, another value for one that
      // exists but may not be read.
      EXPECT_NE(err.m_nAppend, 0);
      EXPECT_EQ(failure, EACCES);
    }
  });
}

TEST(BackupName, TakesTheFirstFreeNumber) {
  CTempDir dir;
  EXPECT_EQ(BackupName(dir.Path(), "a.txt"), dir / "B0#@_a.txt");
  WriteFileBytes(dir / "B0#@_a.txt", "");
  EXPECT_EQ(BackupName(dir.Path(), "a.txt"), dir / "B1#@_a.txt");
  // A dangling link occupies its name, so a check that followed links would wrongly offer B1.
  ASSERT_EQ(::symlink("gone", (dir / "B1#@_a.txt").c_str()), 0);
  EXPECT_EQ(BackupName(dir.Path(), "a.txt"), dir / "B2#@_a.txt");
  for (int n = 2; n <= 999; ++n) WriteFileBytes(dir / ("B" + std::to_string(n) + "#@_a.txt"), "");
  // With 0 to 999 all taken, the last name is returned even though it exists. A caller cannot take
  // the result as proof that the name is free.
  EXPECT_EQ(BackupName(dir.Path(), "a.txt"), dir / "B999#@_a.txt");
}

// The source changes between its open and the copy: the copy reads on to the end the
// file has then, so a grown file arrives whole and a shrunk one ends cleanly.
TEST(CopyOpenFile, ASourceThatGrowsOrShrinksAfterItsOpenIsCopiedToItsEnd) {
  const struct {
    const char* name;
    size_t opened;  // bytes when the source is opened
    size_t copied;  // bytes when the copy reads it
  } cases[] = {
      {"grows by blocks", 3 * 4096 + 5, 9 * 4096 + 77},
      {"grows from empty", 0, 5000},
      {"shrinks", 9 * 4096 + 77, 4096 + 3},
      {"shrinks to nothing", 5000, 0},
  };
  unsigned seed = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTempDir dir;
    CFakeClock clock;
    CCopyBuffers buffers = Buffers(4096);
    // Both the opened and the copied contents are prefixes of this one string, so it has the
    // longer of the two lengths. For "grows by blocks" that is 12293 bytes at the open and 36941
    // at the copy.
    const std::string data = RandomBytes(std::max(c.opened, c.copied), ++seed);
    WriteFileBytes(dir / "src", data.substr(0, c.opened));
    CCopySource source;
    std::string error;
    ASSERT_TRUE(source.Open(dir / "src", error, clock)) << error;
    // The status is a snapshot from the open. Its size must not be used as the amount to copy,
    // since the file changes next.
    EXPECT_EQ(source.Status().m_nSize, c.opened);
    // The same file changes under the open descriptor.
    if (c.copied > c.opened) {
      // A second descriptor appends to the same inode, so the handle in source sees the new bytes.
      const int fd = ::open((dir / "src").c_str(), O_WRONLY | O_APPEND);
      ASSERT_GE(fd, 0);
      const std::string more = data.substr(c.opened);
      ASSERT_EQ(::write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
      ::close(fd);
    } else {
      // truncate changes the file in place. Replacing it by a new file would leave the open handle
      // on the old contents.
      ASSERT_EQ(::truncate((dir / "src").c_str(), static_cast<off_t>(c.copied)), 0);
    }
    CFileHandle out;
    ASSERT_EQ(OpenCopyDestination(out, dir / "dst", source.Identity(), 1000, clock), EOpenResult::kOpened);
    EXPECT_TRUE(CopyOpenFile(source, out, dir / "dst", TimesOf(dir / "src"), error, buffers)) << error;
    EXPECT_EQ(error, "");
    // CopyOpenFile closes the destination itself, so the caller must not go on using the handle.
    EXPECT_FALSE(out.IsOpen());
    const std::string copied = ReadFileBytes(dir / "dst");
    EXPECT_EQ(copied.size(), c.copied);
    EXPECT_TRUE(copied == data.substr(0, c.copied));
  }
}

// The name is claimed by creating the file, and path and handle come back together. The caller
// writes through the handle and need not open the name again.
TEST(CreateBackupFile, PassesOverEveryTakenNameAndWritesThroughItsHandle) {
  CTempDir dir;
  WriteFileBytes(dir / "B0#@_a.txt", "someone else's");
  ASSERT_EQ(::mkdir((dir / "B1#@_a.txt").c_str(), 0755), 0);
  // An open that followed this link would create "absent" and report B2 as a fresh file.
  ASSERT_EQ(::symlink((dir / "absent").c_str(), (dir / "B2#@_a.txt").c_str()), 0);
  std::string path;
  CFileHandle file;
  ASSERT_TRUE(CreateBackupFile(dir.Path(), "a.txt", path, file));
  EXPECT_EQ(path, dir / "B3#@_a.txt");
  ASSERT_TRUE(file.IsOpen());
  ASSERT_EQ(::write(file.Fd(), "copy", 4), 4);
  file.Close();
  EXPECT_EQ(ReadFileBytes(path), "copy");
  EXPECT_EQ(LStat(path).st_mode & 07777, 0600u);
  // What held the names is as it was; nothing was made through the dangling link.
  EXPECT_EQ(ReadFileBytes(dir / "B0#@_a.txt"), "someone else's");
  EXPECT_TRUE(S_ISDIR(LStat(dir / "B1#@_a.txt").st_mode));
  EXPECT_TRUE(S_ISLNK(LStat(dir / "B2#@_a.txt").st_mode));
  EXPECT_FALSE(Exists(dir / "absent"));

  // Every number taken: the last name tried, and no file.
  for (int n = 4; n <= 999; ++n) WriteFileBytes(dir / ("B" + std::to_string(n) + "#@_a.txt"), "");
  int error = 0;
  EXPECT_FALSE(CreateBackupFile(dir.Path(), "a.txt", path, file, &error));
  EXPECT_EQ(error, EEXIST);
  // path is overwritten even on failure, so only the return value says whether a backup file
  // exists.
  EXPECT_EQ(path, dir / "B999#@_a.txt");
  EXPECT_FALSE(file.IsOpen());
}

// Sets the file mode creation mask for the life of the object.
class CScopedUmask {
 public:
  // umask returns the previous mask while it sets the new one. The mask belongs to the whole
  // process, so files made by other code in the same scope are affected as well.
  explicit CScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
  ~CScopedUmask() { ::umask(m_old); }

 private:
  mode_t m_old;
};

TEST(OpenCopyDestination, CreatesAPrivateFileAndCutsOnlyAFileWithContents) {
  CTempDir dir;
  CFakeClock clock;
  // An empty identity takes the place of the source's, so that none of the destinations below is
  // refused as being the source.
  const CFileIdentity elsewhere{};
  CFileHandle file;
  {
    // Nothing taken away by the mask: 0600 is what the open asks for.
    CScopedUmask mask(0);
    // With the mask at 0, a request for more than 0600 would show in the file's mode instead of
    // being trimmed by the user's mask.
    ASSERT_EQ(OpenCopyDestination(file, dir / "new", elsewhere, 1000, clock), EOpenResult::kOpened);
  }
  EXPECT_EQ(LStat(dir / "new").st_mode & 07777, 0600u);
  // Reads and writes through the returned handle must block as usual, even if the open itself was
  // made without waiting.
  EXPECT_EQ(::fcntl(file.Fd(), F_GETFL) & O_NONBLOCK, 0);

  // A file with contents is cut, and stays the same file with its own bits.
  WriteFileBytes(dir / "full", "old contents");
  ASSERT_EQ(::chmod((dir / "full").c_str(), 0644), 0);
  // The inode number tells a cut in place from a replacement. Other hard links to the file keep
  // seeing its contents only in the first case.
  const ino_t inode = LStat(dir / "full").st_ino;
  ASSERT_EQ(OpenCopyDestination(file, dir / "full", elsewhere, 1000, clock), EOpenResult::kOpened);
  EXPECT_EQ(LStat(dir / "full").st_size, 0);
  ASSERT_EQ(::write(file.Fd(), "new", 3), 3);
  file.Close();
  EXPECT_EQ(ReadFileBytes(dir / "full"), "new");
  EXPECT_EQ(LStat(dir / "full").st_ino, inode);
  EXPECT_EQ(LStat(dir / "full").st_mode & 07777, 0644u);

  // An empty file is left as it is: cutting it would have given it a new time.
  WriteFileBytes(dir / "empty", "");
  SetTimes(dir / "empty", {1000000000, 0}, {1000000000, 0});
  ASSERT_EQ(OpenCopyDestination(file, dir / "empty", elsewhere, 1000, clock), EOpenResult::kOpened);
  file.Close();
  EXPECT_EQ(LStat(dir / "empty").st_mtim.tv_sec, 1000000000);

  // A missing folder is reported at once, without using up any of the 1000 ms.
  EXPECT_EQ(OpenCopyDestination(file, dir / "none/x", elsewhere, 1000, clock), EOpenResult::kNoFolder);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(clock.Sleeps(), 0);
}

}  // namespace
}  // namespace ostrivane
