/*
 * Stands in for the user interface during a run, so nothing waits for a person. A test fills the
 * answer queues beforehand, passes the host to the code that runs, and then inspects the public
 * vectors. Questions are stored before they are answered, so one that had no scripted answer can
 * still be checked. Each kind of question has its own queue, so the order of answers matters only
 * within a kind.
 */
#pragma once
// A run host for tests: records every report, message and question, and answers from
// scripted queues (with defaults when a queue runs dry).
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/run_host.h"

namespace ostrivane::test {

class CRecordingHost : public IRunHost {
 public:
  struct CMessage {
    std::string text;
    EMsgIcon icon;
    EMsgButtons buttons;
  };
  // Owns its strings, because a report carries plain pointers that need not outlive the call.
  // Report fills it by position, so the field order here and the initializer there must change
  // together.
  struct CProgressRecord {
    std::string count, source, destination, status, folder, file;
    EProgressKind kind;
    int32_t steps, total, increment;
    int64_t bytes = 0, fileSize = 0;
  };

  // IMessageHost
  EMsgAnswer ShowMessage(const std::string& text, EMsgIcon icon, EMsgButtons buttons) override {
    m_messages.push_back({text, icon, buttons});
    if (!m_messageAnswers.empty()) return Pop(m_messageAnswers);
    // Without a scripted answer the run goes ahead: kOk where the buttons are kOk or kOkCancel,
    // otherwise kYes.
    return buttons == EMsgButtons::kOk || buttons == EMsgButtons::kOkCancel ? EMsgAnswer::kOk : EMsgAnswer::kYes;
  }
  // IProgress
  void Report(const CProgressInfo& info) override {
    // A null text becomes "\x01", which keeps it apart from a text that is present but empty.
    auto text = [](const char* s) { return s ? std::string(s) : std::string("\x01"); };
    m_progress.push_back({text(info.count), text(info.source), text(info.destination), text(info.status),
                          text(info.folder), text(info.file), info.kind, info.steps, info.total, info.increment,
                          info.bytes, info.fileSize});
  }
  void ResetTexts() override { ++m_resets; }
  void Note(ERunNote kind, const std::string& line) override {
    (kind == ERunNote::kFailure ? m_failureNotes : m_skippedNotes).push_back(line);
  }
  // IRunHost
  EErrorAnswer AskError(const std::string& prompt) override {
    m_errors.push_back(prompt);
    // An unscripted error is answered with kContinue, so the run goes on and later errors are
    // recorded too.
    return m_errorAnswers.empty() ? EErrorAnswer::kContinue : Pop(m_errorAnswers);
  }
  CConfirmAnswer AskOverwrite(const COverwriteQuestion& question) override {
    m_overwrites.push_back(question);
    // The default sets only yes; the other fields keep their own defaults.
    return m_overwriteAnswers.empty() ? CConfirmAnswer{.yes = true} : Pop(m_overwriteAnswers);
  }
  CConfirmAnswer AskDelete(const CDeleteQuestion& question) override {
    m_deletes.push_back(question);
    return m_deleteAnswers.empty() ? CConfirmAnswer{.yes = true} : Pop(m_deleteAnswers);
  }
  std::unique_ptr<INotice> OpenNotice(const std::string& first, const std::string& second) override {
    // Both lines are joined into one string, so "a" and "b" are recorded as "a|b".
    m_notices.push_back(first + "|" + second);
    return std::make_unique<CNotice>();
  }
  void ShowSummary(const CCopyCount& totals) override { m_summaries.push_back(totals); }
  ICompletionOutput* CompletionOutput() override { return m_pCompletion; }
  void OpenLog(const std::string& program, const std::string& path) override {
    m_openedLogs.push_back(program + "|" + path);
  }

  // Texts of a kind that were reported, in order ("\x01" stands for absent).
  std::vector<std::string> ReportedFiles() const {
    std::vector<std::string> files;
    for (const auto& p : m_progress) {
      // Empty names are kept, and a file reported several times appears as often.
      if (p.file != "\x01") files.push_back(p.file);
    }
    return files;
  }

  std::vector<CMessage> m_messages;
  std::vector<CProgressRecord> m_progress;
  std::vector<std::string> m_failureNotes;  // the lines noted, by kind
  std::vector<std::string> m_skippedNotes;
  int m_resets = 0;
  std::vector<std::string> m_errors;
  std::vector<COverwriteQuestion> m_overwrites;
  std::vector<CDeleteQuestion> m_deletes;
  std::vector<std::string> m_notices;
  std::vector<CCopyCount> m_summaries;
  std::vector<std::string> m_openedLogs;
  // Not owned by the host; it stays null unless the test sets it.
  ICompletionOutput* m_pCompletion = nullptr;  // what the completion actions go to

  std::deque<EMsgAnswer> m_messageAnswers;
  std::deque<EErrorAnswer> m_errorAnswers;
  std::deque<CConfirmAnswer> m_overwriteAnswers;
  std::deque<CConfirmAnswer> m_deleteAnswers;

 private:
  // Accepts the notice calls and ignores them; only the opening texts are recorded.
  class CNotice : public INotice {
   public:
    void SetSubText(const std::string&) override {}
    void StartProgress(int32_t, int32_t, int32_t) override {}
    void StepProgress() override {}
  };
  // The queue must not be empty, which callers check first. The value is copied out before
  // pop_front destroys the element.
  template <class T>
  static T Pop(std::deque<T>& queue) {
    T value = queue.front();
    queue.pop_front();
    return value;
  }
};

}  // namespace ostrivane::test
