/*
 * Starts real child processes and judges them by what they leave behind: files they write, their
 * exit status and their entries in /proc. RunCommandLine and ShellOpen return without giving a
 * process id, so their tests poll with WaitFor until the output file appears and no zombie child
 * is left. SpawnProgram hands back the id, which lets its test wait for the end before reading the
 * results.
 */
#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "support/file_checks.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::AwkwardNames;
using test::CTempDir;
using test::Exists;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Children of this process that have ended but were not reaped.
int ZombieChildren() {
  int zombies = 0;
  DIR* proc = ::opendir("/proc");
  if (!proc) return 0;
  const std::string self = std::to_string(::getpid());
  while (const dirent* entry = ::readdir(proc)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;  // processes only
    const std::string stat = ReadFileBytes(std::string("/proc/") + entry->d_name + "/stat");
    // The program name stands in parentheses and may itself contain spaces or a ')', so the fields
    // are counted from the last one.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size()) continue;
    // ") S ppid ..." : the state, then the parent's id.
    const char state = stat[close + 2];
    // With ") Z 41 1" and the parenthesis at 10, the state is at 12 and the parent's id starts at
    // 14 and ends before the next space, giving "41".
    const std::string parent = stat.substr(close + 4, stat.find(' ', close + 4) - (close + 4));
    if (state == 'Z' && parent == self) ++zombies;
  }
  ::closedir(proc);
  return zombies;
}

// Polls for what a started program leaves behind (real time: the program runs on its own).
bool WaitFor(const std::function<bool()>& done) {
  // 1000 rounds of 10 ms give up after about ten seconds; the check after the loop catches a
  // result that came during the last sleep.
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    ::usleep(10000);
  }
  return done();
}

TEST(RunCommandLine, PassesEveryArgumentAsItIsAndLeavesNoZombie) {
  CTempDir dir;
  const std::string out = dir / "out";
  // With -c, sh takes the argument after the script as $0, here the output path, and the rest as
  // "$@". The script writes to a temporary name and renames it, so once the file exists its
  // contents are complete.
  std::vector<std::string> arguments = {"-c", "printf '%s|' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"", out};
  for (const std::string& name : AwkwardNames()) arguments.push_back(name);
  arguments.push_back("$HOME `id` ; *");
  ASSERT_TRUE(RunCommandLine("sh", arguments));
  ASSERT_TRUE(WaitFor([&] { return Exists(out); }));
  std::string expected;
  // Index 3 is the first argument after "-c", the script and $0.
  for (size_t i = 3; i < arguments.size(); ++i) expected += arguments[i] + "|";
  EXPECT_EQ(ReadFileBytes(out), expected);
  EXPECT_TRUE(WaitFor([] { return ZombieChildren() == 0; }));

  int error = 0;
  EXPECT_FALSE(RunCommandLine("ostrivane-no-such-program", {"x"}, &error));
  EXPECT_EQ(error, ENOENT);
}

TEST(ShellOpen, RunsTheDesktopsOpenerWithThePath) {
  CTempDir dir;
  ASSERT_EQ(::mkdir((dir / "bin").c_str(), 0755), 0);
  WriteFileBytes(dir / "bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"$OPENED.tmp\" && mv \"$OPENED.tmp\" \"$OPENED\"\n");
  ASSERT_EQ(::chmod((dir / "bin/xdg-open").c_str(), 0755), 0);
  const std::string path = dir / "a log ＃1.txt";
  // The fake's folder comes first so that it hides an installed xdg-open; the system folders stay
  // because the script needs mv.
  const std::string searchPath = (dir / "bin") + ":/usr/bin:/bin";
  test::CScopedEnv env("PATH", searchPath.c_str());
  test::CScopedEnv opened("OPENED", (dir / "opened").c_str());
  ASSERT_TRUE(ShellOpen(path));
  ASSERT_TRUE(WaitFor([&] { return Exists(dir / "opened"); }));
  EXPECT_EQ(ReadFileBytes(dir / "opened"), path);
  EXPECT_TRUE(WaitFor([] { return ZombieChildren() == 0; }));
}

// What every started program gets, whatever this program has set up for itself: a
// session and process group of its own, the signals we ignore back at their defaults,
// the input it was given, and none of our other descriptors.
TEST(SpawnProgram, StartsInItsOwnSessionWithDefaultSignalsAndOnlyTheStandardDescriptors) {
  CTempDir dir;
  const std::string out = dir / "out";
  const int ours = ::open(dir.Path().c_str(), O_RDONLY);  // inheritable on purpose
  ASSERT_GE(ours, 0);
  int pipeFds[2];
  ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  // Four bytes fit in the pipe's buffer, so this write cannot block although nobody reads yet.
  ASSERT_EQ(::write(pipeFds[1], "fed\n", 4), 4);
  ::close(pipeFds[1]);
  const std::string fd = std::to_string(ours);
  const std::string script =
      "cat /proc/$$/stat > \"$0.stat\"; grep SigIgn /proc/$$/status > \"$0.sig\"; "
      "if [ -e /proc/$$/fd/" + fd + " ]; then echo open; else echo closed; fi > \"$0.fd\"; "
      "read -r line; echo \"$line\" > \"$0.in\"";
  // An ignored signal stays ignored across exec, so the child would inherit this unless
  // SpawnProgram resets it.
  void (*previous)(int) = ::signal(SIGPIPE, SIG_IGN);

  pid_t pid = 0;
  const bool started = SpawnProgram("sh", {"-c", script, out}, pipeFds[0], EChildOutput::kDiscard, pid);
  ::signal(SIGPIPE, previous);
  ::close(pipeFds[0]);
  ::close(ours);
  // Checked only after the handler is restored and the descriptors are closed, so a failed start
  // leaves neither behind.
  ASSERT_TRUE(started);
  CSystemClock clock;
  int status = -1;
  ASSERT_EQ(WaitWithLimit(pid, clock, 60000, 10, nullptr, &status), EWaitEnd::kEnded);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // ") state ppid pgrp session ..."
  const std::string stat = ReadFileBytes(out + ".stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 1));
  std::string state;
  long parent = 0, group = 0, session = 0;
  fields >> state >> parent >> group >> session;
  // A session leader's process id is also its group id and session id.
  EXPECT_EQ(group, pid);
  EXPECT_EQ(session, pid);
  const std::string ignored = ReadFileBytes(out + ".sig");
  const unsigned long long mask = std::stoull(ignored.substr(ignored.find(':') + 1), nullptr, 16);
  // Signal n is bit n - 1 of the mask: SIGPIPE is 13 on Linux, so the bit tested is 0x1000.
  EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << ignored;
  EXPECT_EQ(ReadFileBytes(out + ".fd"), "closed\n");
  EXPECT_EQ(ReadFileBytes(out + ".in"), "fed\n");

  // A bare name is searched for on PATH while one with a slash is taken as a path; both must
  // report ENOENT to the caller.
  for (const std::string& missing : {std::string("ostrivane-no-such-program"), dir / "no-such-program"}) {
    int error = 0;
    EXPECT_FALSE(SpawnProgram(missing, {}, -1, EChildOutput::kDiscard, pid, &error)) << missing;
    EXPECT_EQ(error, ENOENT) << missing;
  }
}

}  // namespace
}  // namespace ostrivane
