#pragma once
// The command-line front end: parses the arguments, runs one command and returns the
// process exit status.
#include <iosfwd>
#include <string>
#include <vector>

namespace ostrivane::cli {

// Exit statuses of ostrivane-cli; the mapping from outcomes to them lives only here.
enum EExitStatus {
  kExitOk = 0,         // the command did all it was asked
  kExitStopped = 1,    // a run stopped: a stop answer, an error policy that stops, a signal
  kExitRefused = 2,    // bad arguments, an unreadable document, a failed validation
  kExitFailures = 3,   // a run went to its end, but files or folders failed and were passed over
};

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ostrivane::cli
