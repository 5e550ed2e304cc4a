// What a copy leaves when the world works against it: a destination that fills up, a
// source that cannot be read any more, a process killed half-way, entries that changed
// between the scan and the copy.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/copy_one_file.h"
#include "engine/copy_test_support.h"
#include "support/as_other_user.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "support/tree_builder.h"

namespace ostrivane {
namespace {

using test::AsideNames;
using test::CFakeClock;
using test::CScopedEnv;
using test::CTempDir;
using test::CTreeRow;
using test::Exists;
using test::LStat;
using test::MakeRequest;
using test::OpenMessage;
using test::ReadFileBytes;
using test::ReadTree;
using test::RunUnprivileged;
using test::TestBuffers;
using test::WriteFileBytes;

// A small tmpfs mounted for the life of the object (root only).
class CSmallFileSystem {
 public:
  explicit CSmallFileSystem(const std::string& folder) : m_strFolder(folder) {
    if (::mkdir(folder.c_str(), 0755) != 0) {
      m_strWhy = std::string("mkdir: ") + std::strerror(errno);
    } else if (::geteuid() != 0) {
      m_strWhy = "mounting a small file system needs root";
    } else if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0) {
      m_strWhy = std::string("mount -t tmpfs is not permitted here: ") + std::strerror(errno);
    } else {
      m_bMounted = true;
    }
  }
  ~CSmallFileSystem() {
    if (m_bMounted && ::umount(m_strFolder.c_str()) != 0) ::umount2(m_strFolder.c_str(), MNT_DETACH);
  }
  CSmallFileSystem(const CSmallFileSystem&) = delete;
  CSmallFileSystem& operator=(const CSmallFileSystem&) = delete;

  bool Mounted() const { return m_bMounted; }
  const std::string& Why() const { return m_strWhy; }

 private:
  std::string m_strFolder;
  std::string m_strWhy;
  bool m_bMounted = false;
};

TEST(CopyReliability, ADestinationThatFillsUpKeepsThePreviousFileAndLeavesNoAsideFile) {
  CTempDir dir;
  CScopedEnv dataHome("XDG_DATA_HOME", (dir / "data").c_str());
  CSmallFileSystem small(dir / "small");
  if (!small.Mounted()) GTEST_SKIP() << small.Why();
  CFakeClock clock;
  CCopyBuffers buffers = TestBuffers(65536);
  const std::string source = dir / "big";
  WriteFileBytes(source, std::string(1 << 20, 'n'));
  const std::string target = dir / "small/a.txt";
  const std::string previous(10000, 'p');
  struct CCase {
    bool exists;
    int32_t mode;
    bool safe;
  };
  for (const CCase c : {CCase{true, 1, true}, CCase{true, 2, false}, CCase{true, 3, true}, CCase{false, 1, true}}) {
    SCOPED_TRACE(testing::Message() << "exists " << c.exists << " mode " << c.mode << " safe " << c.safe);
    if (c.exists) WriteFileBytes(target, previous);
    CCopyRequest req = MakeRequest(source, target, c.exists, c.mode, c.safe);
    req.moveAside = dir / "old/a.txt";
    std::string error;
    EXPECT_EQ(CopyOneFile(req, error, buffers, clock), 0);
    EXPECT_EQ(error, FileFailureDescription(ENOSPC));
    EXPECT_EQ(Exists(target) ? ReadFileBytes(target) : "", c.exists ? previous : "");
    EXPECT_TRUE(AsideNames(dir / "small").empty());
    EXPECT_FALSE(Exists(req.moveAside));
    ::unlink(target.c_str());
  }
  // Overwriting in place has nothing to fall back on: the partial file goes, so that no
  // truncated file stays under the name.
  WriteFileBytes(target, previous);
  std::string error;
  EXPECT_EQ(CopyOneFile(MakeRequest(source, target, true, 1, false), error, buffers, clock), 0);
  EXPECT_EQ(error, FileFailureDescription(ENOSPC));
  EXPECT_FALSE(Exists(target));
  EXPECT_TRUE(AsideNames(dir / "small").empty());
}

TEST(CopyReliability, ASourceThatCannotBeReadAnyMoreKeepsThePreviousFile) {
  CTempDir dir;
  RunUnprivileged(dir, [](const std::string& work) {
    CFakeClock clock;
    CCopyBuffers buffers = TestBuffers(4096);
    WriteFileBytes(work + "/src", "new");
    WriteFileBytes(work + "/dst", "previous");
    const CCopyRequest req = MakeRequest(work + "/src", work + "/dst", true, kOverwriteInPlace, true);
    ASSERT_EQ(::chmod((work + "/src").c_str(), 0), 0);  // after the scan, before the copy
    std::string error;
    EXPECT_EQ(CopyOneFile(req, error, buffers, clock), 0);
    EXPECT_EQ(error, OpenMessage(work + "/src", EACCES));
    EXPECT_EQ(ReadFileBytes(work + "/dst"), "previous");
    EXPECT_TRUE(AsideNames(work).empty());
  });
}

// Writes size bytes of a pattern that differs from block to block.
void WriteLargeFile(const std::string& path, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  std::string block(1 << 20, '\0');
  for (size_t done = 0; done < size; done += block.size()) {
    std::memset(block.data(), static_cast<int>('a' + (done >> 20) % 26), block.size());
    ASSERT_EQ(::write(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
  }
  ASSERT_EQ(::close(fd), 0);
}

// The size of the one aside file in folder, or -1 while there is none.
off_t AsideSize(const std::string& folder) {
  const std::vector<std::string> names = AsideNames(folder);
  struct stat st{};
  if (names.size() != 1 || ::lstat((folder + "/" + names[0]).c_str(), &st) != 0) return -1;
  return st.st_size;
}

TEST(CopyReliability, AKillInTheMiddleOfACopyNeverLeavesATruncatedFileUnderTheName) {
  CTempDir dir;
  constexpr size_t kSize = size_t{256} << 20;
  const std::string source = dir / "large";
  WriteLargeFile(source, kSize);
  for (const bool exists : {true, false}) {
    SCOPED_TRACE(exists ? "replacing a file" : "a new file");
    const std::string folder = dir / (exists ? "replace" : "new");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string target = folder + "/large";
    if (exists) WriteFileBytes(target, "previous contents");
    const CCopyRequest req = MakeRequest(source, target, exists, kOverwriteInPlace, true);

    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      CFakeClock clock;
      CCopyBuffers buffers;
      if (!buffers.Allocate(65536, nullptr) || !buffers.AllocateVerify(65536, nullptr)) ::_exit(2);
      std::string error;
      ::_exit(CopyOneFile(req, error, buffers, clock) == 1 ? 0 : 1);
    }
    // Kill it once its copy has begun to grow under the aside name.
    off_t seen = -1;
    int status = 0;
    bool ended = false;
    while (!ended && (seen = AsideSize(folder)) <= 0) ended = ::waitpid(child, &status, WNOHANG) == child;
    ASSERT_FALSE(ended) << "the copy ended before it could be killed";
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_GT(seen, 0);
    EXPECT_LT(AsideSize(folder), static_cast<off_t>(kSize)) << "killed only after the copy was complete";

    if (exists) {
      EXPECT_EQ(ReadFileBytes(target), "previous contents");
    } else {
      EXPECT_FALSE(Exists(target));
    }
    EXPECT_LE(AsideNames(folder).size(), 1u);
  }
}

class CopyChangedSinceTheScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::BuildTree(m_dir.Path(), {{"src/a.txt", "new"}, {"dst/a.txt", "previous"}, {"dst/other.txt", "other"}});
  }
  // Copies with every way of replacing; each must fail with error and change nothing.
  void ExpectRefusedInEveryMode(const CCopyRequest& scanned, const std::string& error) {
    const std::vector<CTreeRow> before = ReadTree(m_dir.Path());
    for (const int32_t mode : {0, 1, 2, 3}) {
      for (const bool safe : {false, true}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << " safe " << safe);
        CCopyRequest req = scanned;
        req.mode = mode;
        req.safe = safe;
        req.move = true;
        req.moveAside = m_dir / "old/a.txt";
        std::string text;
        EXPECT_EQ(CopyOneFile(req, text, m_buffers, m_clock), 0);
        EXPECT_EQ(text, error);
        EXPECT_EQ(test::DiffRows(before, ReadTree(m_dir.Path())), "");
      }
    }
  }

  CTempDir m_dir;
  CScopedEnv m_dataHome{"XDG_DATA_HOME", (m_dir / "data").c_str()};
  CFakeClock m_clock;
  CCopyBuffers m_buffers = TestBuffers(4096);
};

TEST_F(CopyChangedSinceTheScanTest, ASourceThatVanishedOrBecameAFolderIsReported) {
  const CCopyRequest req = MakeRequest(m_dir / "src/a.txt", m_dir / "dst/a.txt", true, 1, true);
  ASSERT_EQ(::unlink((m_dir / "src/a.txt").c_str()), 0);
  ExpectRefusedInEveryMode(req, OpenMessage(m_dir / "src/a.txt", ENOENT));
  ASSERT_EQ(::mkdir((m_dir / "src/a.txt").c_str(), 0755), 0);
  WriteFileBytes(m_dir / "src/a.txt/inside", "x");
  ExpectRefusedInEveryMode(req, OpenMessage(m_dir / "src/a.txt", EISDIR));
}

TEST_F(CopyChangedSinceTheScanTest, ADestinationFileThatBecameAFolderIsLeftAlone) {
  const CCopyRequest req = MakeRequest(m_dir / "src/a.txt", m_dir / "dst/a.txt", true, 1, true);
  ASSERT_EQ(::unlink((m_dir / "dst/a.txt").c_str()), 0);
  ASSERT_EQ(::mkdir((m_dir / "dst/a.txt").c_str(), 0755), 0);
  WriteFileBytes(m_dir / "dst/a.txt/inside", "x");
  ExpectRefusedInEveryMode(req, OpenMessage(m_dir / "dst/a.txt", EISDIR));
}

TEST(CopyReliability, ADestinationFolderWithoutWritePermissionIsReportedAndNothingChanges) {
  CTempDir dir;
  CScopedEnv dataHome("XDG_DATA_HOME", (dir / "data").c_str());
  RunUnprivileged(dir, [](const std::string& work) {
    CFakeClock clock;
    CCopyBuffers buffers = TestBuffers(4096);
    test::BuildTree(work, {{"src/a.txt", "new"}, {"src/b.txt", "new"}, {"dst/a.txt", "previous"}});
    ASSERT_EQ(::chmod((work + "/dst").c_str(), 0555), 0);
    const std::vector<CTreeRow> before = ReadTree(work);
    for (const int32_t mode : {1, 2, 3}) {
      for (const bool exists : {true, false}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << " exists " << exists);
        const std::string name = exists ? "a.txt" : "b.txt";
        CCopyRequest req = MakeRequest(work + "/src/" + name, work + "/dst/" + name, exists, mode, true);
        req.move = true;
        req.moveAside = work + "/old/" + name;
        std::string error;
        EXPECT_EQ(CopyOneFile(req, error, buffers, clock), 0);
        EXPECT_EQ(error, OpenMessage(work + "/dst/" + name, EACCES));
        EXPECT_EQ(test::DiffRows(before, ReadTree(work)), "");
      }
    }
    ASSERT_EQ(::chmod((work + "/dst").c_str(), 0755), 0);
  });
}

}  // namespace
}  // namespace ostrivane
