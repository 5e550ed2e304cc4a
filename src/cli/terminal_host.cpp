#include "cli/terminal_host.h"

#include <iostream>
#include <string_view>

#include "core/str_format.h"
#include "core/text.h"
#include "job/log_open.h"
#include "platform/terminal.h"

namespace ostrivane::cli {
namespace {

// The labels of the result summary, in the order it shows them.
constexpr const char kLabelCreatedFolders[] = "作成したフォルダ数：";
constexpr const char kLabelCopiedFiles[] = "コピーしたファイル数：";
constexpr const char kLabelOverwritten[] = "うち上書きしたファイル数：";
constexpr const char kLabelDeletedFolders[] = "削除したフォルダ数：";
constexpr const char kLabelDeletedFiles[] = "削除したファイル数：";
constexpr const char kLabelFailed[] = "失敗したファイル・フォルダ数：";
constexpr const char kLabelSkipped[] = "スキップした特殊ファイル数：";

// The error question and its three answers.
constexpr const char kErrorHeading[] = "エラーが発生しました。";
constexpr const char kAnswerStopText[] = "処理を中断する";
constexpr const char kAnswerRetryText[] = "もう一度実行する";
constexpr const char kAnswerContinueText[] = "処理を続行（次へ進む）";

constexpr const char kSizeFormat[] = "%s (%lu Byte)";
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

// Columns a text takes on the terminal: one per ASCII character, two per other
// character (wide enough for Japanese; a narrow character only leaves room).
size_t Columns(std::string_view text) {
  size_t columns = 0;
  for (size_t i = 0; i < text.size(); i += CharLengthAt(text, i)) columns += static_cast<unsigned char>(text[i]) < 0x80 ? 1 : 2;
  return columns;
}

// text cut from the left so it fits in width columns, "..." marking the cut.
std::string FitLeft(std::string_view text, size_t width) {
  if (Columns(text) <= width) return std::string(text);
  if (width < 4) return std::string();
  size_t pos = 0;
  while (pos < text.size() && Columns(text.substr(pos)) > width - 3) pos += CharLengthAt(text, pos);
  return "..." + std::string(text.substr(pos));
}

std::string TimeAndSize(const CDateTime& time, uint64_t size) {
  return StrPrintf(kSizeFormat, time.DisplayText().c_str(), static_cast<unsigned long>(size));
}

}  // namespace

// The completion actions; the warning sound is the terminal bell.
class CTerminalHost::CCompletion final : public CCompletionOutput {
 public:
  CCompletion(CTerminalHost& host, IClock& clock) : CCompletionOutput(clock), m_host(host) {}
  void WarningSound() override { m_host.Bell(); }

 private:
  CTerminalHost& m_host;
};

CTerminalIo CTerminalIo::Standard(std::ostream& out, std::ostream& err) {
  CTerminalIo io{out, err, std::cin};
  const CTerminalInfo terminal = QueryTerminal();
  io.inIsTerminal = terminal.inIsTerminal;
  io.errIsTerminal = terminal.errIsTerminal;
  io.columns = terminal.columns;
  return io;
}

CTerminalHost::CTerminalHost(const CTerminalOptions& options, const CTerminalIo& io, IClock& clock)
    : m_options(options), m_io(io), m_completion(std::make_unique<CCompletion>(*this, clock)) {}

CTerminalHost::~CTerminalHost() { EndProgress(); }

void CTerminalHost::EndProgress() {
  if (!m_bLineShown) return;
  m_io.err << "\r\x1b[K" << std::flush;
  m_bLineShown = false;
}

void CTerminalHost::Bell() {
  if (m_io.errIsTerminal && !m_options.quiet) m_io.err << '\a' << std::flush;
}

void CTerminalHost::Print(const char* marker, const std::string& text) {
  EndProgress();
  m_io.err << marker;
  for (char c : text) {
    m_io.err << c;
    if (c == '\n') m_io.err << "  ";
  }
  m_io.err << "\n" << std::flush;
}

void CTerminalHost::Report(const CProgressInfo& info) {
  if (!ShowsProgress()) return;
  CProgressState& p = m_progress;
  // A new count text clears every other; a new side clears the phase and the folder.
  if (info.count) {
    p = CProgressState();
    p.count = info.count;
  }
  if (info.source || info.destination) {
    p.status.clear();
    p.folder.clear();
  }
  if (info.status) p.status = info.status;
  if (info.folder) p.folder = info.folder;
  switch (info.kind) {
    case EProgressKind::kStartItemBar:
      p.total = info.total > 1 ? info.total : 0;  // 1 of 1: the size is not known yet
      p.units = 0;
      break;
    case EProgressKind::kAdvanceItemBar:
      if (info.increment > 0) p.units += info.increment;
      break;
    case EProgressKind::kTexts:
    case EProgressKind::kStartListBar:
    case EProgressKind::kStepListBar:
      break;
  }
  Render();
}

void CTerminalHost::ResetTexts() {}

void CTerminalHost::Render() {
  const CProgressState& p = m_progress;
  std::string line = p.count;
  if (!p.status.empty()) line += " " + p.status;
  line += p.total > 0 ? StrPrintf(" %lld/%d", static_cast<long long>(p.units), p.total)
                      : StrPrintf(" %lld", static_cast<long long>(p.units));
  line += "  ";
  const size_t width = m_io.columns > 1 ? static_cast<size_t>(m_io.columns - 1) : 0;
  const size_t used = Columns(line);
  line += used < width ? FitLeft(p.folder, width - used) : std::string();
  m_io.err << "\r" << line << "\x1b[K" << std::flush;
  m_bLineShown = true;
}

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
  Print(IconMarker(icon), text);
  if (buttons == EMsgButtons::kOk) return EMsgAnswer::kOk;
  const EMsgAnswer yes = buttons == EMsgButtons::kOkCancel ? EMsgAnswer::kOk : EMsgAnswer::kYes;
  const EMsgAnswer no = buttons == EMsgButtons::kOkCancel ? EMsgAnswer::kCancel : EMsgAnswer::kNo;
  if (!m_io.inIsTerminal) {
    m_io.err << (m_options.yes ? "  -> はい (--yes)\n" : "  -> いいえ (--no)\n") << std::flush;
    return m_options.yes ? yes : no;
  }
  static const char* const keys[] = {"y", "n", "c"};
  const bool cancel = buttons == EMsgButtons::kYesNoCancel;
  const int choice = Choose(cancel ? "  はい (y)  いいえ (n)  キャンセル (c): " : "  はい (y)  いいえ (n): ", keys, cancel ? 3 : 2);
  if (choice == 0) return yes;
  if (choice == 2) return EMsgAnswer::kCancel;
  return no;
}

EErrorAnswer CTerminalHost::AskError(const std::string& prompt) {
  Bell();
  Print(IconMarker(EMsgIcon::kError), std::string(kErrorHeading) + "\n" + prompt);
  if (!m_io.inIsTerminal) {
    const char* text = m_options.onError == EErrorAnswer::kStop ? kAnswerStopText : kAnswerContinueText;
    m_io.err << "  -> " << text << " (--on-error)\n" << std::flush;
    return m_options.onError;
  }
  static const char* const keys[] = {"s", "r", "c"};
  const std::string choices = StrPrintf("  %s (s), %s (r), %s (c): ", kAnswerStopText, kAnswerRetryText,
                                        kAnswerContinueText);
  switch (Choose(choices, keys, 3)) {
    case 1:
      return EErrorAnswer::kRetry;
    case 2:
      return EErrorAnswer::kContinue;
    default:
      return EErrorAnswer::kStop;  // also when the terminal closed
  }
}

CConfirmAnswer CTerminalHost::Confirm(const std::string& question, const char* yesRadio, const char* noRadio) {
  Bell();
  Print(IconMarker(EMsgIcon::kQuestion), question);
  if (!m_io.inIsTerminal) {
    // Answered once for the whole run: the same option would answer every later one.
    m_io.err << (m_options.yes ? "  -> はい、以降すべて (--yes)\n" : "  -> いいえ、以降すべて (--no)\n") << std::flush;
    return CConfirmAnswer{.yes = m_options.yes, .remember = ERemember::kRun};
  }
  const std::string choices =
      StrPrintf("  はい (y)  いいえ (n)\n  %s:\n    %s (a)  %s (s)  %s\n    %s (i)  %s (o)  %s\n  > ", kKeepAnswer,
                yesRadio, noRadio, kForWholeList, yesRadio, noRadio, kForThisItem);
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
    default:
      return CConfirmAnswer{.yes = false, .remember = ERemember::kNot};  // also when the terminal closed
  }
}

CConfirmAnswer CTerminalHost::AskOverwrite(const COverwriteQuestion& q) {
  const int mode = q.mode >= 0 && q.mode <= 2 ? q.mode : 0;
  std::string text = "ファイルの上書き\n";
  text += "ファイル：" + q.srcName + "\n";
  text += "コピー元：" + q.srcFolder + "\n          " + TimeAndSize(q.srcTime, q.srcSize) + "\n";
  text += "コピー先：" + q.dstFolder + "\n          " + TimeAndSize(q.dstTime, q.dstSize) + "\n";
  text += kOverwriteModeText[mode];
  return Confirm(text, kOverwriteYesRadio[mode], kOverwriteNoRadio);
}

CConfirmAnswer CTerminalHost::AskDelete(const CDeleteQuestion& q) {
  std::string text = "ファイルの削除\n" + q.reason + "\n";
  text += "フォルダ：" + q.folder + "\n";
  text += "ファイル：" + q.name + "\n";
  text += "ファイル日付：" + q.time.DisplayText() + "\n";
  text += q.isFile ? kDeleteFileText : kDeleteFolderText;
  return Confirm(text, kDeleteYesRadio, kDeleteNoRadio);
}

namespace {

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
    m_io.err << first.substr(0, first.find('\n')) << "\n" << std::flush;
  }
  return std::make_unique<CTerminalNotice>();
}

void CTerminalHost::ShowSummary(const CCopyCount& totals) {
  EndProgress();
  m_io.out << kLabelCreatedFolders << totals.m_nCreatedFolders << "\n"
           << kLabelCopiedFiles << totals.m_nCopiedFiles << "\n"
           << kLabelOverwritten << totals.m_nOverwrittenFiles << "\n"
           << kLabelDeletedFolders << totals.m_nDeletedFolders << "\n"
           << kLabelDeletedFiles << totals.m_nDeletedFiles << "\n"
           << kLabelFailed << totals.m_nFailed << "\n"
           << kLabelSkipped << totals.m_nSkipped << "\n"
           << std::flush;
}

ICompletionOutput* CTerminalHost::CompletionOutput() { return m_options.quiet ? nullptr : m_completion.get(); }

void CTerminalHost::OpenLog(const std::string& program, const std::string& path) {
  EndProgress();
  m_io.err << "log: " << path << "\n" << std::flush;
  // Without a display there is nothing to show a log in: only --open-logs starts one.
  if (m_options.openLogs) StartLogViewer(program, path);
}

}  // namespace ostrivane::cli
