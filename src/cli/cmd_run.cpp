/*
 * Runs a settings document from the command line and turns the outcome into messages, optional
 * JSON and an exit status. Arguments are parsed into one options record, which then steers the
 * terminal host, the start request and the choice of passes. The run reports through a throttled
 * host wrapped around the terminal, and the terminal's record and position feed the closing
 * report. The host therefore has to be flushed and the result applied before that report is put
 * together.
 */
#include "cli/cmd_run.h"

#include <ostream>

#include "cli/cli_app.h"
#include "cli/cli_document.h"
#include "cli/refusal.h"
#include "cli/run_report.h"
#include "cli/terminal_host.h"
#include "core/str_format.h"
#include "diag/trace_log.h"
#include "history/run_generation_store.h"
#include "job/throttled_host.h"
#include "pack/unlha_api.h"
#include "pack/unlha_archiver.h"
#include "plugin/change_str.h"
#include "plugin/run_plugins.h"
#include "platform/terminal.h"
#include "settings/app_settings.h"

namespace ostrivane::cli {
namespace {

// How often the progress line is redrawn at most.
constexpr uint32_t kProgressUpdatesPerSecond = 10;

// Items are numbered from 1 here, as on the command line, while the list itself is indexed from 0.
constexpr const char kPluginLeftOut[] = "item %d: the plug-in %s is ticked but not installed here; it takes no part";

struct CRunOptions {
  std::string document;
  CStartRequest request;
  bool singlePass = false;
  CTerminalOptions terminal;
};

// Takes one option of run into options; false when arg is none.
bool TakeRunOption(const std::string& arg, CRunOptions& options) {  // throw CRefusal
  CTerminalOptions& t = options.terminal;
  // Paired by index with names below, so both arrays must keep the same order and length:
  // "--single-pass" is names[7] and sets switches[7], options.singlePass.
  bool* const switches[] = {&options.request.test, &options.request.reverse, &t.yes, &t.no, &t.createMissing,
                            &t.quiet, &t.progress, &options.singlePass, &t.openLogs, &t.summaryJson};
  const char* const names[] = {"--test", "--reverse", "--yes", "--no", "--create-missing",
                               "--quiet", "--progress", "--single-pass", "--open-logs", "--summary=json"};
  for (size_t i = 0; i < std::size(names); ++i) {
    if (arg != names[i]) continue;
    *switches[i] = true;
    return true;
  }
  if (arg == "--on-error=skip" || arg == "--on-error=stop") {
    // Given more than once, the last --on-error decides.
    t.onError = arg == "--on-error=skip" ? EErrorAnswer::kContinue : EErrorAnswer::kStop;
    return true;
  }
  // Only spellings that matched nothing above get here, such as a bare "--on-error" or
  // "--on-error=ask"; they get a message naming the accepted values instead of the unknown option
  // refusal in ParseRunArgs.
  if (arg.rfind("--on-error", 0) == 0) throw CRefusal("run: --on-error takes skip or stop (--on-error=skip)");
  if (arg.rfind("--summary", 0) == 0) throw CRefusal("run: --summary takes json (--summary=json)");
  return false;
}

CRunOptions ParseRunArgs(const std::vector<std::string>& args) {  // throw CRefusal
  CRunOptions options;
  for (const std::string& arg : args) {
    if (TakeRunOption(arg, options)) continue;
    // A lone "-" is not taken for an option and passes on as the document name.
    if (!arg.empty() && arg[0] == '-' && arg != "-") {
      throw CRefusal(UnknownOption("run", arg));
    }
    if (!options.document.empty()) throw CRefusal(Unexpected("run", arg));
    options.document = arg;
  }
  if (options.document.empty()) throw CRefusal("run: no settings document given (run DOC.qvn)");
  // Checked once the whole line is read, so the order of the two options does not matter.
  if (options.terminal.yes && options.terminal.no) throw CRefusal("run: --yes and --no exclude each other");
  return options;
}

// The JSON object of a run refused before it began: the refusal is its message.
void WriteRefusalJson(const std::string& refusal, std::ostream& out) {
  // Nothing ran, so result and position keep their default values; only the message and the
  // refused status carry information.
  const CRunResult result;
  const CRunRecord record{.messages = {refusal}};
  const CRunPosition nowhere;
  WriteRunJson(CRunEnd{.result = result, .record = record, .position = nowhere, .status = kExitRefused}, out);
}

// Runs document with options on host; the signal that stopped it, if any, goes to signal.
// A plug-in file that cannot be used leaves the run without plug-ins, as the desktop
// program does, and a plug-in the document names but this machine lacks takes no part;
// neither happens without the user being told.
void TellPluginsLeftOut(CCliDocument& document, IRunHost& host) {
  if (!document.PluginFailure().empty()) host.ShowMessage(document.PluginFailure(), EMsgIcon::kError, EMsgButtons::kOk);
  const CCopyDirList& list = document.Doc().m_list;
  CPluginTable& loaded = document.Plugins().Host();
  for (int j = 0; j < list.m_items.GetSize(); ++j) {
    for (const CPginUser& selection : list.m_items.GetAt(j).m_prm.m_pgin) {
      // The host is asked, not the merged table of CCliPlugins: that table also lists names merely
      // kept from the document, so a missing plug-in would be found there and no warning given.
      if (!selection.m_bEnabled || loaded.Find(selection.m_strName) >= 0) continue;
      host.ShowMessage(StrPrintf(kPluginLeftOut, j + 1, selection.m_strName.c_str()), EMsgIcon::kWarning,
                       EMsgButtons::kOk);
    }
  }
}

// The locals are declared in order of dependence, because they are destroyed in reverse: the
// library outlives the API and the archiver built on it, and runFlag outlives stopOnSignal, which
// refers to it. Keep that order when adding one.
CRunResult RunDocument(CCliDocument& document, CRunOptions& options, IRunHost& host, IClock& clock, int& signal) {
  CAppSettings settings;
  settings.Load();
  CxLogFile trace(clock);
  trace.Setup(CxLogFile::MakeBase(settings.SettingsFolder(), settings.ProgramName()));
  CWorkFolders workFolders;
  CRunFlag runFlag{1};
  CRunGenerationStore generations;
  CSharedLibrary unlhaLibrary;
  CUnlhaAPI unlha(unlhaLibrary, LibraryPathOfProgram());
  // With --quiet the archiver gets no host to report to.
  CUnlhaArchiver archiver(unlha, clock, options.terminal.quiet ? nullptr : &host);
  TellPluginsLeftOut(document, host);
  CRunPlugins plugins(document.Plugins().Host());
  CChangeStrSource expansion(settings, clock, document.Doc().m_path.m_strFull);
  const CCopyDirList& list = document.Doc().m_list;
  // Without a view, the texts a plug-in expands against are the first item's folders.
  if (list.m_items.GetSize() > 0) {
    expansion.SetFolders(list.m_items.GetAt(0).m_strSrcDir, list.m_items.GetAt(0).m_strDstDir);
  }
  CInstalledChangeStr installed(expansion);
  CStartEnv env{.host = host,
                .settings = settings,
                .clock = clock,
                .runFlag = runFlag,
                .workFolders = workFolders,
                .trace = &trace,
                .seams = {.plugins = &plugins, .archiver = &archiver, .generations = &generations}};

  // The progress bars' counting pass only when the settings show them.
  options.request.progressBars = !options.singlePass && settings.DlgshowProgress != 0;
  CRunSnapshot snapshot = TakeRunSnapshot(document.Doc());
  CStopOnInterrupt stopOnSignal(runFlag);
  CRunResult result = StartRun(snapshot, options.request, env);
  // Read while stopOnSignal still exists; the caller gets the number through the reference because
  // the result does not carry it.
  signal = stopOnSignal.Signal();
  return result;
}

}  // namespace

int ExitStatusOf(EStartOutcome outcome) {
  switch (outcome) {
    case EStartOutcome::kCompleted:
      return kExitOk;
    case EStartOutcome::kCompletedWithFailures:
      return kExitFailures;
    case EStartOutcome::kStopped:
      return kExitStopped;
    // Leaves the switch for the return below, so an outcome without a case of its own would also
    // count as refused.
    case EStartOutcome::kRefused:
      break;
  }
  return kExitRefused;
}

int CmdRun(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CRunOptions options = ParseRunArgs(args);
  CCliDocument document;
  // Only a refusal from opening the document is written as JSON here. ParseRunArgs runs before the
  // try, so a bad command line produces no JSON. The refusal is rethrown either way, so the caller
  // still handles it.
  try {
    document.Open(options.document);
  } catch (const CRefusal& refusal) {
    if (options.terminal.summaryJson) WriteRefusalJson(refusal.what(), out);
    throw;
  }
  CSystemClock clock;
  CTerminalHost terminal(options.terminal, CTerminalIo::Standard(out, err), clock);
  CThrottledHost host(terminal, clock, kProgressUpdatesPerSecond);
  int signal = 0;
  const CRunResult result = RunDocument(document, options, host, clock, signal);
  // What the throttled host still holds back must reach the terminal before the progress line is
  // ended.
  host.Flush();
  terminal.EndProgress();
  // Gets the terminal itself, not the throttled host, and comes before the record is read below,
  // so that what it reports there can still be part of the closing report.
  ApplyRunResult(result, document.Doc(), terminal);
  const CRunEnd end{.result = result,
                    .record = terminal.Record(),
                    .position = terminal.Position(),
                    .reverse = options.request.reverse,
                    .pointOutDeclined = !options.terminal.no,
                    .signal = signal,
                    .status = ExitStatusOf(result.m_outcome)};
  TellRunEnd(end, err);
  // Written to out, while TellRunEnd writes to err, so a script can read the JSON apart from the
  // text for people.
  if (options.terminal.summaryJson) WriteRunJson(end, out);
  return end.status;
}

}  // namespace ostrivane::cli
