#pragma once
// How every program the process starts is set up: a session of its own (so a Ctrl-C at
// the terminal reaches us, and we decide), every signal unblocked, and the signals we
// may ignore ourselves back at their defaults (a child whose output cannot be written
// must end, not spin).
#include <spawn.h>

namespace ostrivane {

void SetUpChildAttributes(posix_spawnattr_t& attributes);

}  // namespace ostrivane
