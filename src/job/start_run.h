#pragma once
// Starting a run of a settings document: the checks before the run, the validation, the
// run itself on the caller's thread, and the clean-up.
//
// A run owns what it works on. The front end takes a snapshot of the document on its own
// thread (TakeRunSnapshot), applies the run's pre-run prompts to it (the generation
// comment, the archive names), and hands it to StartRun, which the desktop program calls
// on its worker thread and the CLI directly. The run touches neither the document nor
// anything a window shows: it fills in and clears only the snapshot, with its own token
// expander, and returns what the front end applies afterwards (ApplyRunResult) on its own
// thread, where it also drops the snapshot. Copying and dropping the list calls the
// plug-ins' memory functions, so that happens only on the front end's thread.
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "engine/run_context.h"
#include "engine/run_host.h"
#include "job/run_seams.h"
#include "platform/clock.h"
#include "platform/work_folders.h"
#include "settings/document.h"

namespace ostrivane {

class CAppSettings;
class CxLogFile;

enum class EStartOutcome {
  kCompleted,              // every item ran to its end, and nothing failed
  kCompletedWithFailures,  // every item ran to its end, but failures were passed over
                           // ("skip and go on"): files or folders not copied or deleted
  kStopped,                // the run stopped on an item (a failure, a stop answer, the
                           // user's stop)
  kRefused,                // nothing ran: the document or a check refused it (the user
                           // was told)
};

// What became of one item of a run.
enum class EItemOutcome {
  kCompleted,  // it ran to its end
  kStopped,    // the run stopped on it
  kNotRun,     // the run stopped before it
};

struct CItemResult {
  EItemOutcome m_outcome = EItemOutcome::kNotRun;
  // Its folders as the run resolved them (tokens replaced, full paths), whichever way
  // the run went.
  std::string m_strSrc{};
  std::string m_strDst{};
  // What it did: all of it when completed, what it did before the stop when stopped.
  CCopyCount m_count{};
  std::string m_strLogPath{};  // its result log; empty when it keeps none
};

struct CStartRequest {
  bool test = false;          // the test run: compare, count and log, change nothing
  bool reverse = false;       // from the destination to the source
  bool progressBars = true;   // the two-pass form, which counts the tree first
  bool quiet = false;         // no windows (the command line's M switch)
};

// What a run works on: its own copy of the document's list and what it needs to know of
// the document.
struct CRunSnapshot {
  CCopyDirList m_list{};
  std::string m_strDocPath{};  // the document's file; empty when it was never saved
  bool m_bModified = false;  // a modified document is not run
  // The path of the most recent result-log opening of the previous run (consecutive
  // items logging into one file append to it), kept by whoever lives as long as the
  // program; empty for the first run.
  std::string m_strLastLogPath{};
};

// The snapshot of doc, with the last log path of the previous run. Call it on the
// front end's thread.
CRunSnapshot TakeRunSnapshot(const CQuorvelinDoc& doc, const std::string& lastLogPath = {});

// What a run leaves for the front end to apply on its own thread.
struct CRunResult {
  EStartOutcome m_outcome = EStartOutcome::kRefused;
  // The totals of the items that ran to their end (what the summary showed when the
  // run completed).
  CCopyCount m_totals{};
  // When the run ended and the settings keep the last completion date (LastRunDate):
  // the date to store as the document's last completion date-time, after which the
  // document is saved. Absent for a refused run or with the setting off.
  std::optional<CDateTime> m_dtLastRun{};
  // The most recent result-log path, for the next run's snapshot.
  std::string m_strLastLogPath{};
  // One per item in list order, once the run has started (empty for a refused run).
  std::vector<CItemResult> m_items{};
  // Why a stopped run stopped, and on which item.
  CRunStop m_stop{};
};

// What a run needs beside its snapshot. Built with designated initialisers; everything
// here is only read by the run, or (the work folders) used by nothing else meanwhile.
struct CStartEnv {
  IRunHost& host;
  const CAppSettings& settings;
  IClock& clock;
  CRunFlag& runFlag;           // 1 before the run; the front end stores 0 to stop it
  CWorkFolders& workFolders;   // the run's buffers and work folders, released by its clean-up
  CxLogFile* trace = nullptr;  // the debug trace, when there is one
  CRunSeams seams{};           // the plug-ins, the archiver, the generation store
};

// Runs snapshot, which must be of a saved (unmodified) document with at least one item.
// While the run lasts it holds the lock of the document's file (CDocumentLock), so any
// front end that starts runs here refuses a second run of a document that is running,
// in this process or in another, with a message and kRefused. The run's totals go to the
// host's summary (not in a quiet run). The snapshot's list is left as the run left it
// (its working state cleared): the front end drops it.
CRunResult StartRun(CRunSnapshot& snapshot, const CStartRequest& request, CStartEnv& env);

// Applies result to doc on the front end's thread: stores the last completion date-time
// when the run left one, and then saves doc to its file (a failure to save is shown to
// host). False only when a save failed.
bool ApplyRunResult(const CRunResult& result, CQuorvelinDoc& doc, IMessageHost& host);

}  // namespace ostrivane
