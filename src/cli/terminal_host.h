#pragma once
// The run host of ostrivane-cli. Progress is one line on standard error, rewritten in
// place, when standard error is a terminal (or --progress asks for it; CThrottledHost in
// front of it keeps the redraws to ten a second); messages, questions and the lines of
// failures go to standard error; the result summary goes to standard output. Questions
// are asked on the terminal when standard input is one; otherwise the options answer
// them, so a run from cron or a timer never waits for anybody. What the run noted and
// what the options answered is kept for the end of the run (Record).
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "cli/progress_line.h"
#include "cli/run_record.h"
#include "engine/run_host.h"
#include "job/completion.h"
#include "platform/clock.h"

namespace ostrivane::cli {

struct CTerminalOptions {
  bool yes = false;            // --yes: the overwrite and delete confirmations (else no)
  bool no = false;             // --no: no, and as asked, so not pointed out at the end
  bool createMissing = false;  // --create-missing: "create the missing folder?" (else no)
  EErrorAnswer onError = EErrorAnswer::kContinue;  // --on-error: the answer to an error question
  bool quiet = false;          // --quiet: no progress, notices, bell or completion actions
  bool progress = false;       // --progress: the progress line even when standard error is no terminal
  bool summaryJson = false;    // --summary=json: no lines of totals (the JSON object says it all)
  bool openLogs = false;       // --open-logs: start the log viewers
};

// The streams and what they are connected to.
struct CTerminalIo {
  std::ostream& out;
  std::ostream& err;
  std::istream& in;
  bool inIsTerminal = false;
  bool errIsTerminal = false;
  int columns = 80;  // the width of the terminal on standard error
  // Asked for the width before every redraw, when given (a terminal can be resized); a
  // result of 0 keeps columns.
  int (*queryColumns)() = nullptr;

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
  // A failure's line is printed, the first kFailuresShown of a run; all are recorded.
  void Note(ERunNote kind, const std::string& line) override;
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

  const CRunRecord& Record() const { return m_record; }
  // Where the run was when it last reported.
  const CRunPosition& Position() const { return m_line.Position(); }

 private:
  class CCompletion;
  // Whether a confirmation of a kind was shown yet, and how many the options declined.
  struct CConfirmKind {
    bool shown = false;
    int32_t& declined;
  };

  bool ShowsProgress() const { return m_options.progress || (m_io.errIsTerminal && !m_options.quiet); }
  void Render();
  void Bell();
  // Prints text after marker, further lines indented.
  void Print(const char* marker, const std::string& text);
  // Reads one answer from the terminal: the index of the choice whose key was typed.
  int Choose(const std::string& prompt, const char* const* keys, int count);
  // A confirmation with the two choices of its dialog (e.g. "上書きする" / "上書きしない").
  CConfirmAnswer Confirm(const std::string& question, const char* yesRadio, const char* noRadio, CConfirmKind& kind);
  CConfirmAnswer ConfirmByOption(const std::string& question, CConfirmKind& kind);

  CTerminalOptions m_options;
  CTerminalIo m_io;
  IClock& m_clock;
  std::unique_ptr<CCompletion> m_completion;
  CProgressLine m_line;
  CRunRecord m_record;
  CConfirmKind m_overwrites{.declined = m_record.overwritesDeclined};
  CConfirmKind m_deletes{.declined = m_record.deletesDeclined};
  bool m_bLineShown = false;
};

}  // namespace ostrivane::cli
