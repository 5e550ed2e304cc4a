/*
 * Repeats a failing step for as long as the reporter answers retry, and turns any other answer
 * into a result the caller can branch on.
 */
#include "history/diff_env.h"

namespace ostrivane {

EStepResult Attempt(CDiffEnv& env, const std::function<bool(std::string& message)>& step) {
  for (;;) {
    // Fresh on each pass, so a retry never reports an earlier failure's text.
    std::string message;
    if (step(message)) return EStepResult::kDone;
    const EErrorAnswer answer = env.reporter.Report(message);
    if (answer == EErrorAnswer::kRetry) continue;
    return answer == EErrorAnswer::kContinue ? EStepResult::kSkipped : EStepResult::kFailed;
  }
}

bool AttemptToEnd(CDiffEnv& env, const std::function<bool(std::string& message)>& step) {
  return Attempt(env, step) == EStepResult::kDone;
}

}  // namespace ostrivane
