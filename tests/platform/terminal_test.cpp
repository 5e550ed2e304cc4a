#include "platform/terminal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ostrivane {
namespace {

TEST(StopOnInterrupt, FirstInterruptStopsTheRunAndTheSecondEndsTheProgram) {
  // In a child, so the default action of the second signal ends only the child.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::atomic<int32_t> flag{1};
    CStopOnInterrupt stop(flag);
    ::raise(SIGINT);
    if (flag.load() != 0) ::_exit(3);  // the first one must only clear the flag
    ::raise(SIGINT);
    ::_exit(4);  // not reached: the second one ends the process
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGINT);
}

TEST(StopOnInterrupt, TheOldHandlersComeBackAfterwards) {
  struct sigaction before {};
  ::sigaction(SIGTERM, nullptr, &before);
  {
    std::atomic<int32_t> flag{1};
    CStopOnInterrupt stop(flag);
    ::raise(SIGTERM);
    EXPECT_EQ(flag.load(), 0);
  }
  struct sigaction after {};
  ::sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace ostrivane
