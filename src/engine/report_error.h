#pragma once
// How a copy item reports a failure and asks its confirmations. The item's error policy
// decides whether the user is asked; the remembered answers decide whether a
// confirmation is shown at all.
#include <cstdint>
#include <string>

#include "engine/item_run.h"
#include "engine/run_host.h"

namespace ostrivane {

// The error policies an item stores (m_nErrorMode): ask, skip and go on, stop.
inline constexpr int32_t kErrorModeAsk = 1;
inline constexpr int32_t kErrorModeSkip = 2;
inline constexpr int32_t kErrorModeStop = 3;

// The policy of a stored value. Any value but skip and stop acts as ask: a document from
// elsewhere must never turn a failure into an endless silent retry.
int32_t EffectiveErrorMode(int32_t stored);

// Where a failure's line is written besides the item's result log.
enum class EErrorTrace { kLogOnly, kAlsoTrace };

// Reports a failure: writes logText as one line to the item's result log (when it is
// open), to the debug trace too with kAlsoTrace, tells the host (ERunNote::kFailure)
// and returns the answer: the policy's own for policies 2 and 3, else the user's from
// the error question with promptText (or logText when promptText is empty), asked after
// the item's log was flushed. No run to ask in gives kStop. The run context counts the
// failures passed over and keeps the first that stopped the run (CRunContext::m_stop).
EErrorAnswer ReportError(CItemRun& run, const std::string& logText, const std::string& promptText,
                    EErrorTrace trace = EErrorTrace::kLogOnly);

// The overwrite confirmation for the file that question describes, whose full path is
// dstPath. No, without asking, when dstPath is the open settings document or, while the
// item logs, its own result log (both by device and inode); yes without asking when the
// run's or the item's remembered answer is yes; no when either is no; else the user is
// asked and an answer to remember is kept for the item (and the run). The item's log is
// flushed before asking.
bool ConfirmOverwrite(CItemRun& run, const COverwriteQuestion& question, const std::string& dstPath);

// The delete confirmation for the entry at path. Returns false (do not delete) when the
// run's or the item's remembered answer is no; when path is the open settings document
// or, while the item logs, its own result log — then protectedEntry is set too and the
// caller writes no log line; true without asking when a remembered answer is yes; else
// the user's answer, remembered as asked.
bool ConfirmDelete(CItemRun& run, const CDeleteQuestion& question, const std::string& path,
                   bool& protectedEntry);

}  // namespace ostrivane
