#pragma once
// The run host of ostrivane-cli. Progress is one line on standard error, rewritten in
// place for every report, when standard error is a terminal (CThrottledHost in front of
// it keeps the reports down to a few a second); messages and questions go to standard
// error; the result summary goes to standard output. Questions are asked on the
// terminal when standard input is one; otherwise the options answer them, so a run from
// cron or a timer never waits for anybody.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "engine/run_host.h"
#include "job/completion.h"
#include "platform/clock.h"

namespace ostrivane::cli {

struct CTerminalOptions {
  bool yes = false;                         // --yes: confirmations and Yes/No questions (else no)
  EErrorAnswer onError = EErrorAnswer::kContinue;  // --on-error: the answer to an error question
  bool quiet = false;                       // --quiet: no progress, notices, bell or completion actions
  bool openLogs = false;                    // --open-logs: start the log viewers
};

// The streams and what they are connected to.
struct CTerminalIo {
  std::ostream& out;
  std::ostream& err;
  std::istream& in;
  bool inIsTerminal = false;
  bool errIsTerminal = false;
  int columns = 80;  // the width of the terminal on standard error

  // The process's own streams and terminals.
  static CTerminalIo Standard(std::ostream& out, std::ostream& err);
};

class CTerminalHost final : public IRunHost {
 public:
  CTerminalHost(const CTerminalOptions& options, const CTerminalIo& io, IClock& clock);
  ~CTerminalHost() override;

  EMsgAnswer ShowMessage(const std::string& text, EMsgIcon icon, EMsgButtons buttons) override;
  void Report(const CProgressInfo& info) override;
  void ResetTexts() override;
  EErrorAnswer AskError(const std::string& prompt) override;
  CConfirmAnswer AskOverwrite(const COverwriteQuestion& question) override;
  CConfirmAnswer AskDelete(const CDeleteQuestion& question) override;
  std::unique_ptr<INotice> OpenNotice(const std::string& first, const std::string& second) override;
  void ShowSummary(const CCopyCount& totals) override;
  // The terminal bell for the warning sound, the sound device and smbclient for the
  // rest; none with --quiet.
  ICompletionOutput* CompletionOutput() override;
  void OpenLog(const std::string& program, const std::string& path) override;

  // Takes the progress line off the terminal, so the next output starts on a clean line.
  void EndProgress();

 private:
  class CCompletion;
  struct CProgressState {
    std::string count, status, folder;
    int64_t units = 0;      // work units of the item bar done (files and folders compared)
    int32_t total = 0;      // the item bar's total, when the pass counted the tree
  };

  bool ShowsProgress() const { return m_io.errIsTerminal && !m_options.quiet; }
  void Render();
  void Bell();
  // Prints text after marker, further lines indented.
  void Print(const char* marker, const std::string& text);
  // Reads one answer from the terminal: the index of the choice whose key was typed.
  int Choose(const std::string& prompt, const char* const* keys, int count);
  // A confirmation with the two choices of its dialog (e.g. "上書きする" / "上書きしない").
  CConfirmAnswer Confirm(const std::string& question, const char* yesRadio, const char* noRadio);

  CTerminalOptions m_options;
  CTerminalIo m_io;
  std::unique_ptr<CCompletion> m_completion;
  CProgressState m_progress;
  bool m_bLineShown = false;
};

}  // namespace ostrivane::cli
