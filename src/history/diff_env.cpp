#include "history/diff_env.h"

namespace ostrivane {

EStepResult Attempt(CDiffEnv& env, const std::function<bool(std::string& message)>& step) {
  for (;;) {
    std::string message;
    if (step(message)) return EStepResult::kDone;
    const int32_t answer = env.reporter.Report(message);
    if (answer == kAnswerRetry) continue;
    return answer == kAnswerContinue ? EStepResult::kSkipped : EStepResult::kFailed;
  }
}

bool AttemptToEnd(CDiffEnv& env, const std::function<bool(std::string& message)>& step) {
  return Attempt(env, step) == EStepResult::kDone;
}

}  // namespace ostrivane
