#pragma once
// Starting a run of the open settings document: the checks before the run, the
// validation, the run itself on the caller's thread, the clean-up, and the last
// completion date. The desktop program runs it on its worker thread behind the
// progress dialog; the CLI runs it directly. Nothing of a run survives in the copy
// list: the list is put back as it was whatever happens.
#include <string>

#include "engine/run_host.h"
#include "job/run_seams.h"
#include "platform/clock.h"
#include "platform/work_folders.h"
#include "settings/document.h"

namespace ostrivane {

class CAppSettings;
class CTokenExpander;
class CxLogFile;
class IArchiverLoader;

enum class EStartOutcome {
  kCompleted,  // every item ran to its end
  kStopped,    // the run stopped on an item (a failure, a stop answer, the user's stop)
  kRefused,    // nothing ran: the document or a check refused it (the user was told)
};

struct CStartRequest {
  bool test = false;          // the test run: compare, count and log, change nothing
  bool reverse = false;       // from the destination to the source
  bool progressBars = true;   // the two-pass form, which counts the tree first
  bool quiet = false;         // no windows (the command line's M switch)
};

struct CStartEnv {
  IRunHost& host;
  CAppSettings& settings;
  IClock& clock;
  CRunFlag& runFlag;
  CWorkFolders& workFolders;
  CTokenExpander& tokens;
  CxLogFile* trace = nullptr;
  IArchiverLoader* archiver = nullptr;
  CRunSeams seams;
  // The path of the most recent result-log opening, kept from run to run by whoever
  // lives as long as the program (null: each run starts without one).
  std::string* lastLogPath = nullptr;
};

// doc must be saved (unmodified) and hold at least one item. While the run lasts it
// holds the lock of the document's file (CDocumentLock), so any front end that starts
// runs here refuses a second run of a document that is running, in this process or in
// another, with a message and kRefused. The run flag is the
// caller's: 1 before the run, set to 0 to stop it. The run's totals go to the host's
// summary (not in a quiet run).
EStartOutcome StartRun(CQuorvelinDoc& doc, const CStartRequest& request, CStartEnv& env);

}  // namespace ostrivane
