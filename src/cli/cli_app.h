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
  kExitStopped = 1,    // a run stopped on an item
  kExitRefused = 2,    // bad arguments, an unreadable document, a failed validation
};

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ostrivane::cli
