#pragma once
// Running an outside program to its end, its standard output going into a file the
// caller opened and its complaints on standard error kept for a message. Started as
// every program is started here: an argument vector, never a shell; a session of its
// own; none of our descriptors but the three standard ones.
#include <string>
#include <utility>
#include <vector>

namespace ostrivane {

// One change to our environment for the program: name set to value, or removed.
struct CEnvironmentChange {
  std::string name;
  std::string value;
  bool unset = false;
};

// How the program ended: its exit code, or 128 plus the signal that ended it.
struct CProgramEnd {
  int exitCode = 0;
  // The start of what it wrote on standard error (at most kProgramErrorTextBytes bytes,
  // never a cut character).
  std::string errorText;
};
inline constexpr size_t kProgramErrorTextBytes = 2000;

// Runs program (a path when it holds a "/", else looked up on PATH) with arguments,
// standard input from /dev/null, standard output into outputFd, our environment with
// changes applied, and waits without a time limit until it ends. True with end filled;
// false when it could not be started or waited for, with the errno in error (ENOENT:
// not found).
[[nodiscard]] bool RunProgramToFile(const std::string& program, const std::vector<std::string>& arguments, int outputFd,
                                    const std::vector<CEnvironmentChange>& changes, CProgramEnd& end,
                                    int* error = nullptr);

}  // namespace ostrivane
