#pragma once
// What the generation store works with: where its failures are reported and answered,
// the clock of the retry loops, the copy buffers, and the notice that shows how far a
// slow step has got. A run reports through the copy item's error policy; restore
// reports through whoever restores.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/run_host.h"
#include "platform/clock.h"
#include "platform/file_copy.h"

namespace ostrivane {

class IDiffReporter {
 public:
  virtual ~IDiffReporter() = default;
  // Reports a failure (one text, for the log and for the question alike) and returns
  // the answer: EErrorAnswer::kRetry tries the step again, EErrorAnswer::kContinue goes on without it,
  // anything else gives up.
  virtual EErrorAnswer Report(const std::string& text) = 0;
};

struct CDiffEnv {
  IDiffReporter& reporter;
  IClock& clock;
  CCopyBuffers& buffers;
  INotice* notice = nullptr;  // may be null: nothing is shown
};

enum class EStepResult { kDone, kSkipped, kFailed };

// Runs step until it succeeds. A failing step fills in the message to report; the
// answer decides: try again, go on without the step (kSkipped), or give up (kFailed).
EStepResult Attempt(CDiffEnv& env, const std::function<bool(std::string& message)>& step);

// The same for a step that must finish before anything after it may happen: going on
// without it counts as giving up.
bool AttemptToEnd(CDiffEnv& env, const std::function<bool(std::string& message)>& step);

}  // namespace ostrivane
