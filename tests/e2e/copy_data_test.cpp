// What the copy does to keep the data whole, shown through the real command line on
// real trees: an overwrite in place that is killed half-way is repaired by the next
// run, a document that is running is not run a second time, a file rewritten a moment
// after its copy is copied again, FIFOs, sockets and devices are named in the log and
// counted, and a sparse file stays sparse.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "job/job_fixture.h"
#include "platform/document_lock.h"
#include "platform/file_ops.h"
#include "platform/time_granularity.h"
#include "support/file_checks.h"
#include "support/cli_workspace.h"
#include "support/tree_builder.h"

extern char** environ;

namespace ostrivane {
namespace {

using test::CProgramResult;
using test::CTreeRow;
using test::Exists;
using test::LStat;
using test::ReadFileBytes;
using test::ReadTree;
using test::WriteFileBytes;

constexpr std::time_t kT = 1100000000;
constexpr off_t kMiB = 1 << 20;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Starts ostrivane-cli with args and the extra environment, its output thrown away;
// the caller waits for it.
pid_t StartCli(const std::vector<std::string>& args, const std::map<std::string, std::string>& extraEnv) {
  std::vector<std::string> strings = {test::CliProgramPath()};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (const auto& [name, value] : extraEnv) envStrings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& s : envStrings) envp.push_back(s.data());
  for (char** e = environ; *e; ++e) envp.push_back(*e);  // the extra ones come first and win
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(rc, 0);
  return rc == 0 ? pid : -1;
}

// A character device like /dev/null at path; false where devices cannot be made.
bool MakeDevice(const std::string& path) { return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0; }

class CopyDataTest : public ::testing::Test, protected test::CCliWorkspace {
 protected:
  std::map<std::string, std::string> Env() const { return {{"OSTRIVANE_HOME", m_home}}; }

  // A document with one item from src to dst, no questions asked, and the fields given.
  void MakeDocument(const std::vector<std::string>& fields = {}) {
    std::vector<std::string> all = fields;
    all.insert(all.end(), {"m_bConfirmOverwrite=0", "m_bConfirmDelete=0", "m_bLogOpen=0"});
    CCliWorkspace::MakeDocument(m_src, m_dst, all);
  }

  CProgramResult Run(const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {"--yes"};
    args.insert(args.end(), options.begin(), options.end());
    return CCliWorkspace::Run(args);
  }

  std::string Log() const { return ReadFileBytes(m_home + "/osv@log.txt"); }
};

// A run is killed with SIGKILL while it rewrites a 64 MiB file in place. Whatever the
// moment, what the destination name holds afterwards is either the complete copy or
// looks older than its source (or is missing), so the next run copies it again.
TEST_F(CopyDataTest, AnOverwriteInPlaceKilledHalfWayIsRepairedByTheNextRun) {
  // The smallest work buffer stretches the copy into many steps, so it can be caught.
  WriteFileBytes(m_home + "/OSTRIVANE.INI", "[Param]\r\nFileBuffSize=1024\r\n");
  MakeDocument({"m_bSafeOverwrite=0"});
  std::string data(64 * kMiB, 'n');
  for (size_t i = 0; i < data.size(); i += 4096) data[i] = static_cast<char>(i >> 12);
  WriteFileBytes(m_src + "/big.bin", data);
  test::SetTimes(m_src + "/big.bin", {kT, 0}, {kT, 0});
  const std::string previous = "the previous contents";
  WriteFileBytes(m_dst + "/big.bin", previous);
  test::SetTimes(m_dst + "/big.bin", {kT - 3600, 0}, {kT - 3600, 0});

  const pid_t pid = StartCli({"run", m_doc, "--yes"}, Env());
  ASSERT_GT(pid, 0);
  // Caught once the destination name no longer holds the previous file as it was.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool caught = false;
  int status = 0;
  while (!caught && ::waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
    struct stat st{};
    caught = ::lstat((m_dst + "/big.bin").c_str(), &st) != 0 || st.st_size != static_cast<off_t>(previous.size());
    if (!caught) ::sched_yield();
  }
  ASSERT_TRUE(caught) << "the copy ended before it could be caught";
  // The run holds its document's lock while it copies.
  CDocumentLock probe;
  EXPECT_EQ(probe.Take(m_doc), ELockResult::kHeldElsewhere);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));

  struct stat left{};
  if (::lstat((m_dst + "/big.bin").c_str(), &left) == 0 && ReadFileBytes(m_dst + "/big.bin") != data) {
    EXPECT_LT(left.st_mtim.tv_sec, kT) << "an incomplete copy looks as new as its source";
  }
  // A killed run leaves no lock behind.
  EXPECT_EQ(probe.Take(m_doc), ELockResult::kTaken);
  probe.Release();

  const CProgramResult again = Run();
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(ReadFileBytes(m_dst + "/big.bin") == data);
  EXPECT_EQ(LStat(m_dst + "/big.bin").st_mtim.tv_sec, kT);
}

TEST_F(CopyDataTest, ADocumentThatIsRunningIsRefusedASecondRun) {
  test::BuildTree(m_src, {{"a.txt", "alpha", kT}});
  test::BuildTree(m_dst, {{"only-here.txt", "x", kT}});
  MakeDocument({"m_bDelDst=1"});
  const std::vector<CTreeRow> before = ReadTree(m_dst);

  CDocumentLock running;  // as a run in another process holds it
  ASSERT_EQ(running.Take(m_doc), ELockResult::kTaken);
  for (const char* form : {"--test", "--single-pass"}) {
    SCOPED_TRACE(form);
    const CProgramResult refused = Run({form});
    EXPECT_EQ(refused.status, 2);
    const std::string said = refused.out + refused.err;
    EXPECT_TRUE(Contains(said, "この設定ファイルは既に実行中です") && Contains(said, m_doc)) << said;
    EXPECT_EQ(test::DiffRows(ReadTree(m_dst), before), "");
    EXPECT_FALSE(Exists(m_home + "/osv@log.txt"));
  }
  running.Release();
  const CProgramResult ran = Run();
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(test::DiffRows(ReadTree(m_dst), {{"a.txt", "alpha", kT, S_IFREG | 0644}}), "");
}

// The copy keeps its source's time to the nanosecond, so on file systems that keep such
// times any difference is a change; the two-second tolerance is for FAT.
TEST_F(CopyDataTest, AFileRewrittenASecondAndAHalfAfterItsCopyIsCopiedAgain) {
  if (SidesKeepCoarseTimes(m_src, m_dst)) GTEST_SKIP() << "the test folder keeps coarse times";
  for (const std::string& side : {m_src, m_dst}) {
    WriteFileBytes(side + "/same.txt", "same");
    test::SetTimes(side + "/same.txt", {kT, 250000000}, {kT, 250000000});
  }
  WriteFileBytes(m_dst + "/a.txt", "copy");
  test::SetTimes(m_dst + "/a.txt", {kT, 0}, {kT, 0});
  WriteFileBytes(m_src + "/a.txt", "rewritten");
  test::SetTimes(m_src + "/a.txt", {kT + 1, 500000000}, {kT + 1, 500000000});
  MakeDocument();  // newer only, the two-second rule on, sizes not compared

  const CProgramResult ran = Run();
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ReadFileBytes(m_dst + "/a.txt"), "rewritten");
  EXPECT_EQ(LStat(m_dst + "/a.txt").st_mtim.tv_nsec, 500000000);
  EXPECT_FALSE(Contains(Log(), "same.txt"));  // the same time: not copied
}

TEST_F(CopyDataTest, FifosSocketsAndDevicesAreNamedInTheLogAndLeftAlone) {
  test::BuildTree(m_src, {{"a.txt", "alpha", kT}, {"pipe", "", 0, S_IFIFO}, {"sub/b.txt", "bravo", kT}});
  test::MakeSocket(m_src + "/sub/sock");
  const bool device = MakeDevice(m_src + "/null");
  test::BuildTree(m_dst, {{"old-pipe", "", 0, S_IFIFO}});
  MakeDocument({"m_bDelDst=1"});
  std::vector<std::string> special = {m_src + "/pipe", m_src + "/sub/sock", m_dst + "/old-pipe"};
  if (device) special.push_back(m_src + "/null");

  // A real run in two passes, then test runs in one pass and the other way round.
  const std::vector<std::vector<std::string>> forms = {{}, {"--test", "--single-pass"}, {"--test", "--reverse"}};
  for (const std::vector<std::string>& form : forms) {
    SCOPED_TRACE(form.empty() ? "two passes" : form.back());
    ::unlink((m_home + "/osv@log.txt").c_str());
    const CProgramResult ran = Run(form);
    ASSERT_EQ(ran.status, 0) << ran.err;
    const std::string log = Log();
    for (const std::string& path : special) {
      EXPECT_TRUE(Contains(log, "※ 特殊ファイルのため対象外:" + path + "\r\n")) << path << "\n" << log;
    }
  }
  // Mirrored but for the special entries, which stay where they are and go nowhere.
  EXPECT_EQ(test::DiffRows(ReadTree(m_dst), {{"a.txt", "alpha", kT, S_IFREG | 0644},
                                             {"old-pipe", "", 0, S_IFIFO | 0644},
                                             {"sub/", "", 0, S_IFDIR | 0755},
                                             {"sub/b.txt", "bravo", kT, S_IFREG | 0644}}),
            "");
  EXPECT_EQ(PathKind(m_src + "/pipe"), EPathKind::kNotFolder);
}

// The same through the job runner in this process, where the run's totals can be read:
// each special entry is counted once with the skipped entries, in either form of a run.
class SpecialEntryCountTest : public ::testing::Test, public test::CJobFixture {};

TEST_F(SpecialEntryCountTest, EachSpecialEntryCountsOnceWithTheSkippedEntries) {
  Tree("src", {{"a.txt", "alpha", kT}, {"pipe", "", 0, S_IFIFO}, {"sub/pipe", "", 0, S_IFIFO}});
  Tree("dst", {{"old-pipe", "", 0, S_IFIFO}, {"sub/old-pipe", "", 0, S_IFIFO}});
  CCopyDirInfo& item = AddItem("src", "dst");
  item.m_prm.m_bDelDst = 1;
  item.m_prm.m_bConfirmOverwrite = item.m_prm.m_bConfirmDelete = 0;
  for (const bool singlePass : {false, true}) {
    SCOPED_TRACE(singlePass ? "single pass" : "two passes");
    EXPECT_EQ(RunJob(singlePass), 1);
    EXPECT_EQ(m_totals.m_nSkipped, 4);
    EXPECT_EQ(m_totals.m_nFailed, 0);
  }
}

TEST_F(CopyDataTest, ASparseFileStaysSparse) {
  const std::string image = m_src + "/disk.img";
  const std::string data = "boot sector and a little more";
  const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 1024 * kMiB), 0);
  ASSERT_EQ(::pwrite(fd, data.data(), data.size(), 512 * kMiB), static_cast<ssize_t>(data.size()));
  ::close(fd);
  if (LStat(image).st_blocks * 512 > kMiB) GTEST_SKIP() << "the file system keeps no holes";
  MakeDocument();

  const CProgramResult ran = Run();
  ASSERT_EQ(ran.status, 0) << ran.err;
  const struct stat copy = LStat(m_dst + "/disk.img");
  EXPECT_EQ(copy.st_size, 1024 * kMiB);
  EXPECT_LE(copy.st_blocks, LStat(image).st_blocks + 16);  // not 1 GiB of blocks
  const int in = ::open((m_dst + "/disk.img").c_str(), O_RDONLY);
  ASSERT_GE(in, 0);
  std::string read(data.size() + 2, '?');
  EXPECT_EQ(::pread(in, read.data(), read.size(), 512 * kMiB - 1), static_cast<ssize_t>(read.size()));
  EXPECT_EQ(read, std::string(1, '\0') + data + std::string(1, '\0'));
  ::close(in);
}

}  // namespace
}  // namespace ostrivane
