#pragma once
// Starting outside programs. Every program is started the same way: with an argument
// vector, never through a shell; in a session of its own, so a stop key in our terminal
// does not reach it and it can be stopped together with whatever it started; with every
// signal unblocked and the ones this program may ignore back at their defaults; and
// with none of our descriptors but the three standard ones.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace ostrivane {

// The full path of the executable program name in the first folder of PATH that holds
// one (/bin:/usr/bin when PATH is unset); empty when none does. Only absolute folders
// count: an empty or relative entry would run whatever the current folder holds.
std::string FindProgramOnPath(const std::string& name);

// The path program is started from: program itself when it holds a "/", else what
// FindProgramOnPath finds for it (empty when nothing).
std::string ProgramPath(const std::string& program);

// True when path names a regular file (links followed) that we may execute.
bool IsRunnableFile(const std::string& path);

// Where a started program's standard output and error go.
enum class EChildOutput {
  kInherit,  // ours
  kDiscard,  // /dev/null
};

// Starts program, a path when it holds a "/", else a name looked up with
// FindProgramOnPath, with program itself as its first argument and arguments after it.
// Its standard input is input (-1: /dev/null). True with pid set; false with error
// ENOENT when the program is not found, else the errno of the failed start.
[[nodiscard]] bool SpawnProgram(const std::string& program, const std::vector<std::string>& arguments, int input,
                                EChildOutput output, pid_t& pid, int* error = nullptr);

// How a wait for a started program ended.
enum class EWaitEnd {
  kEnded,    // it ended by itself; the wait status is given
  kStopped,  // it was still running at the limit: it and its process group were killed
  kLost,     // it cannot be waited for (someone else reaped it)
};

// Waits for the program pid that SpawnProgram started, looking every pollMs on clock,
// and calls betweenPolls (when given) before every look, for work such as feeding its
// input. Past limitMs the program and everything in its process group are killed and
// reaped. status receives the wait status when it ended by itself.
EWaitEnd WaitWithLimit(pid_t pid, IClock& clock, uint64_t limitMs, uint32_t pollMs,
                       const std::function<void()>& betweenPolls = nullptr, int* status = nullptr);

// Starts program with the arguments as they are, detached: standard input from
// /dev/null, our standard output and error, not waited for, and reaped in the background
// when it ends so no zombie stays. True when the process was started; else false with
// the errno in error.
[[nodiscard]] bool RunCommandLine(const std::string& program, const std::vector<std::string>& arguments,
                                  int* error = nullptr);

// Opens path with the desktop's default application (xdg-open); true when started.
[[nodiscard]] bool ShellOpen(const std::string& path, int* error = nullptr);

}  // namespace ostrivane
