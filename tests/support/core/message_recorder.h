/*
 * Takes the place of a real message host in tests: ShowMessage records the call and answers at
 * once, so special answers must be queued before the tested code asks.
 */
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "core/message_host.h"

namespace ostrivane::test {

// Records every message shown and answers from a queue (kOk / kYes when it runs dry).
class CMessageRecorder final : public IMessageHost {
 public:
  struct CShown {
    std::string text;
    EMsgIcon icon;
    EMsgButtons buttons;
  };
  EMsgAnswer ShowMessage(const std::string& text, EMsgIcon icon, EMsgButtons buttons) override {
    m_shown.push_back({text, icon, buttons});
    // Queued answers go out in order without being checked against buttons; the buttons matter
    // only once the queue is empty.
    if (!m_answers.empty()) {
      EMsgAnswer answer = m_answers.front();
      m_answers.pop_front();
      return answer;
    }
    return buttons == EMsgButtons::kOk || buttons == EMsgButtons::kOkCancel ? EMsgAnswer::kOk
                                                                             : EMsgAnswer::kYes;
  }
  void QueueAnswer(EMsgAnswer answer) { m_answers.push_back(answer); }
  const std::vector<CShown>& Shown() const { return m_shown; }

 private:
  std::vector<CShown> m_shown;
  std::deque<EMsgAnswer> m_answers;
};

}  // namespace ostrivane::test
