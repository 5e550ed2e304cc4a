/*
 * Connects a run to a terminal: it redraws the progress line, prints messages and failures, and
 * answers questions from the keyboard or, when input is no terminal, from the options. Only the
 * totals go to the output stream; the rest goes to the error stream, which the progress line
 * shares. Output that needs a line of its own therefore calls EndProgress first, and m_bLineShown
 * tells whether there is a line to erase. What the end of the run needs is gathered in m_record
 * and in the last position on the way.
 */
#include "cli/terminal_host.h"

#include <iostream>

#include "cli/run_report.h"
#include "core/str_format.h"
#include "core/text.h"
#include "job/log_open.h"
#include "platform/terminal.h"

namespace ostrivane::cli {
namespace {

// The error question and its three answers.
constexpr const char kErrorHeading[] = "エラーが発生しました。";
constexpr const char kAnswerStopText[] = "処理を中断する";
constexpr const char kAnswerRetryText[] = "もう一度実行する";
constexpr const char kAnswerContinueText[] = "処理を続行（次へ進む）";

constexpr const char kSizeFormat[] = "%s (%lu Byte)";
// Indexed by the overwrite mode, as kOverwriteYesRadio is; both must keep the same order and
// length.
constexpr const char* const kOverwriteModeText[3] = {
    "\n上書きします\nよろしいですか。",
    "コピー先ファイルを\nゴミ箱へ移動します\nよろしいですか。",
    "コピー先ファイルを\n別フォルダへ移動します\nよろしいですか。",
};
constexpr const char kDeleteFileText[] = "ファイルを削除します\nよろしいですか。";
constexpr const char kDeleteFolderText[] = "フォルダを削除します\nよろしいですか。";

// The confirmations' buttons: the two answers for this file, and the answers to keep
// ("do not show this message again"), for the whole copy list or for this item only.
constexpr const char kKeepAnswer[] = "以降このﾒｯｾｰｼﾞを出さない、下記内容で動作させる";
constexpr const char kForWholeList[] = "（コピー一覧）で設定した全てについても同じ動作";
constexpr const char kForThisItem[] = "この項目のみ";
constexpr const char* const kOverwriteYesRadio[3] = {"上書きする", "ゴミ箱へ", "別フォルダへ"};
constexpr const char kOverwriteNoRadio[] = "上書きしない";
constexpr const char kDeleteYesRadio[] = "削除する";
constexpr const char kDeleteNoRadio[] = "削除しない";

// The markers end in a space because the text follows directly; no icon gives an empty string, so
// nothing stands before the text.
const char* IconMarker(EMsgIcon icon) {
  switch (icon) {
    case EMsgIcon::kError:
      return "[error] ";
    case EMsgIcon::kWarning:
      return "[warning] ";
    case EMsgIcon::kQuestion:
      return "[question] ";
    case EMsgIcon::kInformation:
      return "[info] ";
    case EMsgIcon::kNone:
      break;
  }
  return "";
}

std::string TimeAndSize(const CDateTime& time, uint64_t size) {
  // A variadic call does not convert its arguments to the format, so the cast has to match the %lu
  // of kSizeFormat.
  return StrPrintf(kSizeFormat, time.DisplayText().c_str(), static_cast<unsigned long>(size));
}

}  // namespace

// The completion actions; the warning sound is the terminal bell.
class CTerminalHost::CCompletion final : public CCompletionOutput {
 public:
  // The host owns this object, so the reference to it stays valid for as long as the object lives.
  CCompletion(CTerminalHost& host, IClock& clock) : CCompletionOutput(clock), m_host(host) {}
  void WarningSound() override { m_host.Bell(); }

 private:
  CTerminalHost& m_host;
};

// The streams are held by reference and must outlive the host. The column count read here is only
// a fallback; queryColumns is asked again at each drawing, so a resized window is followed.
CTerminalIo CTerminalIo::Standard(std::ostream& out, std::ostream& err) {
  CTerminalIo io{out, err, std::cin};
  const CTerminalInfo terminal = QueryTerminal();
  io.inIsTerminal = terminal.inIsTerminal;
  io.errIsTerminal = terminal.errIsTerminal;
  io.columns = terminal.columns;
  io.queryColumns = TerminalColumns;
  return io;
}

CTerminalHost::CTerminalHost(const CTerminalOptions& options, const CTerminalIo& io, IClock& clock)
    : m_options(options), m_io(io), m_clock(clock), m_completion(std::make_unique<CCompletion>(*this, clock)) {}

// Erases a line still shown, so that whatever writes to the terminal next starts on an empty line.
CTerminalHost::~CTerminalHost() { EndProgress(); }

void CTerminalHost::EndProgress() {
  if (!m_bLineShown) return;
  // The carriage return goes to the first column and the escape sequence erases from there to the
  // end of the line.
  m_io.err << "\r\x1b[K" << std::flush;
  m_bLineShown = false;
}

void CTerminalHost::Bell() {
  // In a redirected error stream the bell would be a stray control character.
  if (m_io.errIsTerminal && !m_options.quiet) m_io.err << '\a' << std::flush;
}

void CTerminalHost::Print(const char* marker, const std::string& text) {
  EndProgress();
  m_io.err << marker;
  // Further lines are indented by two columns, which sets a message of several lines off from the
  // next one.
  for (char c : text) {
    m_io.err << c;
    if (c == '\n') m_io.err << "  ";
  }
  m_io.err << "\n" << std::flush;
}

void CTerminalHost::Report(const CProgressInfo& info) {
  // Where the run is is kept also when nothing is drawn: a stop tells it.
  m_line.Take(info, m_clock.TickCount());
  // The list bar's reports change nothing the line shows.
  const bool listBarOnly = (info.kind == EProgressKind::kStartListBar || info.kind == EProgressKind::kStepListBar) &&
                           !info.count && !info.source && !info.destination && !info.status && !info.folder &&
                           !info.file;
  // A list bar report that also brings a text does change the line and is drawn.
  if (ShowsProgress() && !listBarOnly) Render();
}

// Nothing to do: CProgressLine clears outdated texts itself when a new count, side or folder
// comes.
void CTerminalHost::ResetTexts() {}

void CTerminalHost::Render() {
  // An unset query or a result of 0 falls back to the width read at the start. 80 columns draw 79,
  // and a width of 0 or 1 draws 0 instead of turning negative in the unsigned type.
  const int queried = m_io.queryColumns ? m_io.queryColumns() : 0;
  const int columns = queried > 0 ? queried : m_io.columns;
  // The last column stays free: a line that fills it wraps on many terminals.
  const size_t width = columns > 1 ? static_cast<size_t>(columns - 1) : 0;
  // Erasing after the text removes the tail of a longer line drawn before, without blanking the
  // line first.
  m_io.err << "\r" << m_line.Render(width, m_clock.TickCount()) << "\x1b[K" << std::flush;
  m_bLineShown = true;
}

void CTerminalHost::Note(ERunNote kind, const std::string& line) {
  if (kind == ERunNote::kSkippedEntry) {
    m_record.skippedEntries.push_back(line);
    return;
  }
  m_record.failures.push_back(line);
  // The line is stored before the test, so the 20th failure is still printed and the 21st is only
  // counted.
  if (m_record.failures.size() <= kFailuresShown) Print("", line);
}

// Asks again until the trimmed answer equals one of the first count keys, capitals not accepted,
// and returns its index. The end of the input gives -1, which each caller must turn into its
// cautious answer; asking again would loop forever.
int CTerminalHost::Choose(const std::string& prompt, const char* const* keys, int count) {
  for (;;) {
    m_io.err << prompt << std::flush;
    std::string answer;
    if (!std::getline(m_io.in, answer)) return -1;
    answer = Trim(answer);
    for (int i = 0; i < count; ++i) {
      if (answer == keys[i]) return i;
    }
  }
}

EMsgAnswer CTerminalHost::ShowMessage(const std::string& text, EMsgIcon icon, EMsgButtons buttons) {
  // Recorded even when nobody answers; the stop reason told at the end depends on whether there
  // was a message.
  m_record.messages.push_back(text);
  Print(IconMarker(icon), text);
  if (buttons == EMsgButtons::kOk) return EMsgAnswer::kOk;
  // The two-way questions differ only in the values they return, so the pair is chosen once and
  // used by both ways of answering.
  const EMsgAnswer yes = buttons == EMsgButtons::kOkCancel ? EMsgAnswer::kOk : EMsgAnswer::kYes;
  const EMsgAnswer no = buttons == EMsgButtons::kOkCancel ? EMsgAnswer::kCancel : EMsgAnswer::kNo;
  if (!m_io.inIsTerminal) {
    // A run asks yes or no only whether to create a missing folder.
    const bool create = m_options.createMissing;
    m_io.err << (create ? "  -> はい (--create-missing)\n" : "  -> いいえ (no --create-missing)\n") << std::flush;
    return create ? yes : no;
  }
  static const char* const keys[] = {"y", "n", "c"};
  const bool cancel = buttons == EMsgButtons::kYesNoCancel;
  // With two buttons only two keys count, so "c" is asked again instead of cancelling.
  const int choice = Choose(cancel ? "  はい (y)  いいえ (n)  キャンセル (c): " : "  はい (y)  いいえ (n): ", keys, cancel ? 3 : 2);
  if (choice == 0) return yes;
  if (choice == 2) return EMsgAnswer::kCancel;
  // Reached by "n" and also when the input has ended.
  return no;
}

EErrorAnswer CTerminalHost::AskError(const std::string& prompt) {
  if (!m_io.inIsTerminal) {
    // Beyond the failures printed, the option answers without the question being shown.
    if (m_record.failures.size() > kFailuresShown) return m_options.onError;
    Bell();
    Print(IconMarker(EMsgIcon::kError), std::string(kErrorHeading) + "\n" + prompt);
    const char* text = m_options.onError == EErrorAnswer::kStop ? kAnswerStopText : kAnswerContinueText;
    m_io.err << "  -> " << text << " (--on-error)\n" << std::flush;
    return m_options.onError;
  }
  Bell();
  Print(IconMarker(EMsgIcon::kError), std::string(kErrorHeading) + "\n" + prompt);
  static const char* const keys[] = {"s", "r", "c"};
  const std::string choices = StrPrintf("  %s (s), %s (r), %s (c): ", kAnswerStopText, kAnswerRetryText,
                                        kAnswerContinueText);
  // The numbers are positions in keys. "s" is 0 and shares the default with a closed input, so a
  // run nobody can answer for stops.
  switch (Choose(choices, keys, 3)) {
    case 1:
      return EErrorAnswer::kRetry;
    case 2:
      return EErrorAnswer::kContinue;
    default:
      return EErrorAnswer::kStop;  // also when the terminal closed
  }
}

CConfirmAnswer CTerminalHost::ConfirmByOption(const std::string& question, CConfirmKind& kind) {
  // The first question of a kind is shown with its answer; the option answers every
  // later one the same, which is only counted. A yes is kept for the run; a no is
  // given one by one, so that an item whose confirmation is off still does its work.
  const bool yes = m_options.yes;
  // Counted before the question is shown or not, so each no is included: three questions with a no
  // show one and leave declined at 3.
  if (!yes) ++kind.declined;
  if (!kind.shown) {
    kind.shown = true;
    Print(IconMarker(EMsgIcon::kQuestion), question);
    m_io.err << (yes ? "  -> はい、以降すべて (--yes)\n" : "  -> いいえ、以降すべて (--no)\n") << std::flush;
  }
  return CConfirmAnswer{.yes = yes, .remember = yes ? ERemember::kRun : ERemember::kNot};
}

CConfirmAnswer CTerminalHost::Confirm(const std::string& question, const char* yesRadio, const char* noRadio,
                                      CConfirmKind& kind) {
  if (!m_io.inIsTerminal) return ConfirmByOption(question, kind);
  Bell();
  Print(IconMarker(EMsgIcon::kQuestion), question);
  const std::string choices =
      StrPrintf("  はい (y)  いいえ (n)\n  %s:\n    %s (a)  %s (s)  %s\n    %s (i)  %s (o)  %s\n  > ", kKeepAnswer,
                yesRadio, noRadio, kForWholeList, yesRadio, noRadio, kForThisItem);
  // "a" and "s" are yes and no for the whole list, "i" and "o" the same for this item. The case
  // numbers below follow this order, so a new key has to go at the end or move them.
  static const char* const keys[] = {"y", "n", "a", "s", "i", "o"};
  switch (Choose(choices, keys, 6)) {
    case 0:
      return CConfirmAnswer{.yes = true, .remember = ERemember::kNot};
    case 2:
      return CConfirmAnswer{.yes = true, .remember = ERemember::kRun};
    case 3:
      return CConfirmAnswer{.yes = false, .remember = ERemember::kRun};
    case 4:
      return CConfirmAnswer{.yes = true, .remember = ERemember::kItem};
    case 5:
      return CConfirmAnswer{.yes = false, .remember = ERemember::kItem};
    // "n" has index 1 and ends here as a single no that is not remembered.
    default:
      return CConfirmAnswer{.yes = false, .remember = ERemember::kNot};  // also when the terminal closed
  }
}

CConfirmAnswer CTerminalHost::AskOverwrite(const COverwriteQuestion& q) {
  // An unknown mode counts as 0, which keeps both text tables from being read past their ends.
  const int mode = q.mode >= 0 && q.mode <= 2 ? q.mode : 0;
  std::string text = "ファイルの上書き\n";
  text += "ファイル：" + q.srcName + "\n";
  // The ten spaces equal the five wide characters of the label, so time and size stand under the
  // folder.
  text += "コピー元：" + q.srcFolder + "\n          " + TimeAndSize(q.srcTime, q.srcSize) + "\n";
  text += "コピー先：" + q.dstFolder + "\n          " + TimeAndSize(q.dstTime, q.dstSize) + "\n";
  text += kOverwriteModeText[mode];
  // Overwrites and deletions each have their own kind, so the first question of either is shown
  // and their counts stay apart.
  return Confirm(text, kOverwriteYesRadio[mode], kOverwriteNoRadio, m_overwrites);
}

CConfirmAnswer CTerminalHost::AskDelete(const CDeleteQuestion& q) {
  std::string text = "ファイルの削除\n" + q.reason + "\n";
  text += "フォルダ：" + q.folder + "\n";
  text += "ファイル：" + q.name + "\n";
  text += "ファイル日付：" + q.time.DisplayText() + "\n";
  // Only the closing question tells a file from a folder; the labels above are the same for both.
  text += q.isFile ? kDeleteFileText : kDeleteFolderText;
  return Confirm(text, kDeleteYesRadio, kDeleteNoRadio, m_deletes);
}

namespace {

// The terminal draws nothing for a notice, but its user still needs an object to call.
class CTerminalNotice final : public INotice {
 public:
  void SetSubText(const std::string&) override {}
  void StartProgress(int32_t, int32_t, int32_t) override {}
  void StepProgress() override {}
};

}  // namespace

std::unique_ptr<INotice> CTerminalHost::OpenNotice(const std::string& first, const std::string& second) {
  if (ShowsProgress()) {
    EndProgress();
    // Prints the first line only; without a line break find gives npos and substr takes the whole
    // text.
    m_io.err << first.substr(0, first.find('\n')) << "\n" << std::flush;
  }
  return std::make_unique<CTerminalNotice>();
}

void CTerminalHost::ShowSummary(const CCopyCount& totals) {
  // Done for JSON too, so that no progress line is left behind.
  EndProgress();
  // The output stream then stays free for the JSON object.
  if (m_options.summaryJson) return;
  WriteTotals(m_io.out, totals);
}

// Null when quiet, so callers must test it; otherwise the host keeps ownership of what it returns.
ICompletionOutput* CTerminalHost::CompletionOutput() { return m_options.quiet ? nullptr : m_completion.get(); }

void CTerminalHost::OpenLog(const std::string& program, const std::string& path) {
  EndProgress();
  // The path is told whether or not a viewer is started, so the log can be found later.
  m_io.err << "log: " << path << "\n" << std::flush;
  // Without a display there is nothing to show a log in: only --open-logs starts one.
  if (m_options.openLogs) StartLogViewer(program, path);
}

}  // namespace ostrivane::cli
