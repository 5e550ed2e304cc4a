/*
 * Starts a child through posix_spawn with one fixed attribute set, leaving the caller's own signal
 * state alone.
 */
#include "platform/spawn_attributes.h"

#include <signal.h>

#include <initializer_list>

namespace ostrivane {

void SetUpChildAttributes(posix_spawnattr_t& attributes) {
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec unless it is listed here.
  for (int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // The two sets stored above take effect only through their flags.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

int SpawnChild(pid_t& pid, const std::string& path, const posix_spawn_file_actions_t& actions, char* const argv[],
               char* const envp[]) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  SetUpChildAttributes(attributes);
  // The error is the return value, not errno, so the cleanup below cannot overwrite it.
  const int result = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, envp);
  posix_spawnattr_destroy(&attributes);
  return result;
}

}  // namespace ostrivane
