#pragma once
// ostrivane-cli run: runs a settings document on this terminal.
#include <iosfwd>
#include <string>
#include <vector>

#include "job/start_run.h"

namespace ostrivane::cli {

// The exit status of a run: 0 everything was done, 3 every item ran to its end but
// failures were passed over, 1 the run stopped, 2 nothing ran. The one place where
// outcomes become exit statuses.
int ExitStatusOf(EStartOutcome outcome);

// run DOC.qvn [options]: messages, questions, failures and progress on err, the result
// summary (or with --summary=json the JSON object) on out. Returns the exit status.
int CmdRun(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);  // throw CRefusal

}  // namespace ostrivane::cli
