#pragma once
// What ostrivane-cli tells when a run is over, besides the summary the run itself
// showed: on standard error the failures that were not printed, the confirmations the
// options answered no, and why a run that did not complete ended, with what it had done
// until then; with --summary=json, everything as one JSON object on standard output.
#include <iosfwd>
#include <string>

#include "cli/progress_line.h"
#include "cli/run_record.h"
#include "job/start_run.h"

namespace ostrivane::cli {

struct CRunEnd {
  const CRunResult& result;
  const CRunRecord& record;
  const CRunPosition& position;  // where the run last was
  bool reverse = false;          // the run went from the destinations to the sources
  bool pointOutDeclined = true;  // the confirmations answered no were not asked to be (--no)
  int signal = 0;                // the signal that stopped the run, 0 when none did
  int status = 0;                // the exit status
};

// The totals as "label：number" lines, each after indent.
void WriteTotals(std::ostream& out, const CCopyCount& totals, const char* indent = "");

// What the items did: everything of a completed run, what was done until a stop.
CCopyCount DoneTotals(const CRunResult& result);

// On err, after the run: what needs telling beside the summary.
void TellRunEnd(const CRunEnd& end, std::ostream& err);

// On out: the run as one JSON object, on one line.
void WriteRunJson(const CRunEnd& end, std::ostream& out);

}  // namespace ostrivane::cli
