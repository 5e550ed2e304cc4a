#pragma once
// How every program the process starts is set up: a session of its own (so a Ctrl-C at
// the terminal reaches us, and we decide), every signal unblocked, and the signals we
// may ignore ourselves back at their defaults (a child whose output cannot be written
// must end, not spin).
#include <spawn.h>

#include <string>

namespace ostrivane {

void SetUpChildAttributes(posix_spawnattr_t& attributes);

// Starts the program at path with argv and envp, the caller's file actions and the
// attributes above. 0 with pid set, or the errno of the failed start.
int SpawnChild(pid_t& pid, const std::string& path, const posix_spawn_file_actions_t& actions, char* const argv[],
               char* const envp[]);

}  // namespace ostrivane
