#include "job/log_open.h"

#include <vector>

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "core/text.h"
#include "core/try_err.h"
#include "engine/report_error.h"
#include "engine/run_context.h"
#include "platform/file_ops.h"
#include "platform/home_folder.h"
#include "platform/process.h"
#include "settings/app_settings.h"

namespace ostrivane {
namespace {

constexpr const char kAskCreateFolder[] = "ログ出力用のフォルダが存在しません\n作成しますか\n%s";
constexpr const char kJobStopped[] = "作業を中止します";
constexpr const char kCannotOpen[] = "ログファイルを開けられません\n%s";

// Makes sure the log folder is there, asking before it is made. throw CTryErr
void EnsureLogFolder(IRunHost& host, const std::string& folder) {
  if (PathKind(folder + "/.") == EPathKind::kFolder) return;  // a link to a folder is a folder
  if (host.ShowMessage(StrPrintf(kAskCreateFolder, folder.c_str()), EMsgIcon::kQuestion, EMsgButtons::kYesNo) !=
      EMsgAnswer::kYes) {
    host.ShowMessage(kJobStopped, EMsgIcon::kInformation, EMsgButtons::kOk);
    throw CTryErr();
  }
  // A folder that cannot be made shows up as a log that cannot be opened, which is
  // reported below.
  static_cast<void>(CreateFolderPath(folder));
}

// The words of a command text: blanks separate, double quotes group.
std::vector<std::string> CommandWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, inWord = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

}  // namespace

std::string LogFolder(const CCopyDirInfo& item, const CAppSettings& settings) {
  switch (item.m_prm.m_nLogPlace) {
    case 1:
      return item.m_strDst;
    case 2:
      return item.m_strSrc;
    case 3:
      return ExpandHomeFolder(item.m_prm.m_strLogDir);
    default:
      return settings.SettingsFolder();
  }
}

std::string LogPath(const CCopyDirInfo& item, const CAppSettings& settings) {
  return JoinPath(LogFolder(item, settings), item.m_prm.m_strLogName);
}

void OpenItemLog(CItemRun& run, bool secondPass) {
  CRunContext& ctx = *run.m_pRun;
  const CCopyPrm& prm = run.Prm();
  const bool loggingOn = prm.m_bLog != 0;
  const std::string path = LogPath(*run.m_pItem, ctx.m_settings);
  if (loggingOn) EnsureLogFolder(ctx.m_host, LogFolder(*run.m_pItem, ctx.m_settings));
  // The second pass over an item always follows its own first pass, which opened this
  // very file a moment ago: starting it afresh would lose what that pass wrote.
  const bool append = prm.m_nLogMode == 2 || secondPass ||
                      (run.m_nIndex != 0 && path == ctx.m_strLastLogPath);
  ctx.m_strLastLogPath = path;
  while (!run.m_log.Open(path, loggingOn, append, run.m_clock)) {
    const EErrorAnswer answer = ReportError(run, StrPrintf(kCannotOpen, path.c_str()), std::string(),
                                            EErrorTrace::kAlsoTrace);
    if (answer == EErrorAnswer::kRetry) continue;
    if (answer == EErrorAnswer::kContinue) return;  // this pass goes on without a log
    throw CTryErr();
  }
}

void CLogsToOpen::Collect(const CCopyDirList& list, const CAppSettings& settings) {
  m_logs.RemoveAll();
  for (int i = 0; i < list.m_items.GetSize(); ++i) {
    const CCopyDirInfo& item = list.m_items.GetAt(i);
    if (!item.m_prm.m_bLog || !item.m_prm.m_bLogOpen) continue;
    const std::string path = Trim(LogPath(item, settings));
    // An item that never ran (a failed item ended the run first) may have no log: a
    // viewer would only complain or make an empty file.
    if (PathKind(path) != EPathKind::kNotFolder) continue;
    const int pos = m_logs.Add(path);
    m_logs.GetAt(pos).m_strApp = Trim(item.m_prm.m_strLogApp);
  }
}

void CLogsToOpen::Open(IRunHost& host) const {
  for (int i = 0; i < m_logs.GetCount(); ++i) host.OpenLog(m_logs.GetAt(i).m_strApp, m_logs.GetAt(i).m_strPath);
}

bool StartLogViewer(const std::string& program, const std::string& path) {
  std::vector<std::string> words = CommandWords(program);
  if (!words.empty()) {
    const std::string name = words.front();
    words.erase(words.begin());
    words.push_back(path);
    if (RunCommandLine(name, words)) return true;
  }
  // No program, or one this system does not have (the default "notepad"): the file's
  // own association.
  return ShellOpen(path);
}

}  // namespace ostrivane
