#pragma once
// Runs part of a test as a user without privileges, so that permission failures
// (a folder that may not be written, a file that may not be read) really happen. When
// the tests already run unprivileged the body runs in place; as root it runs in a
// forked child that has switched to the user "nobody" (65534), and the child's failed
// expectations fail the test.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "support/temp_dir.h"

namespace ostrivane::test {

inline constexpr uid_t kNobody = 65534;

// body gets a folder inside dir that the user running it owns. The test is marked
// skipped when the switch of user is not possible here.
inline void RunUnprivileged(const CTempDir& dir, const std::function<void(const std::string&)>& body) {
  const std::string work = dir / "own";
  if (::mkdir(work.c_str(), 0755) != 0) {
    ADD_FAILURE() << "mkdir " << work;
    return;
  }
  if (::geteuid() != 0) {
    body(work);
    return;
  }
  if (::chmod(dir.Path().c_str(), 0755) != 0 || ::chown(work.c_str(), kNobody, kNobody) != 0) {
    ADD_FAILURE() << "cannot prepare " << work;
    return;
  }
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(77);
    ::prctl(PR_SET_DUMPABLE, 1);  // keeps /proc/self readable for the sanitizers
    body(work);
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
    GTEST_SKIP() << "running as root and cannot switch to an unprivileged user";
  }
  const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  EXPECT_TRUE(passed) << "the unprivileged part failed (wait status " << status << ")";
}

}  // namespace ostrivane::test
