#include "cli/cmd_run.h"

#include <ostream>

#include "cli/cli_app.h"
#include "cli/cli_document.h"
#include "cli/refusal.h"
#include "cli/terminal_host.h"
#include "diag/trace_log.h"
#include "history/run_generation_store.h"
#include "job/throttled_host.h"
#include "pack/unlha_api.h"
#include "pack/unlha_archiver.h"
#include "platform/terminal.h"
#include "settings/app_settings.h"

namespace ostrivane::cli {
namespace {

// How often the progress line is redrawn at most.
constexpr uint32_t kProgressUpdatesPerSecond = 10;

struct CRunOptions {
  std::string document;
  CStartRequest request;
  bool singlePass = false;
  bool yes = false, no = false;
  CTerminalOptions terminal;
};

CRunOptions ParseRunArgs(const std::vector<std::string>& args) {  // throw CRefusal
  CRunOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--test") {
      options.request.test = true;
    } else if (arg == "--reverse") {
      options.request.reverse = true;
    } else if (arg == "--yes") {
      options.yes = true;
    } else if (arg == "--no") {
      options.no = true;
    } else if (arg == "--quiet") {
      options.terminal.quiet = true;
    } else if (arg == "--single-pass") {
      options.singlePass = true;
    } else if (arg == "--open-logs") {
      options.terminal.openLogs = true;
    } else if (arg == "--on-error=skip" || arg == "--on-error=stop") {
      options.terminal.onError = arg == "--on-error=skip" ? EErrorAnswer::kContinue : EErrorAnswer::kStop;
    } else if (arg.rfind("--on-error", 0) == 0) {
      throw CRefusal("run: --on-error takes skip or stop (--on-error=skip)");
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      throw CRefusal("run: unknown option '" + arg + "' (see ostrivane-cli --help)");
    } else if (options.document.empty()) {
      options.document = arg;
    } else {
      throw CRefusal("run: unexpected argument '" + arg + "' (see ostrivane-cli --help)");
    }
  }
  if (options.document.empty()) throw CRefusal("run: no settings document given (run DOC.qvn)");
  if (options.yes && options.no) throw CRefusal("run: --yes and --no exclude each other");
  options.terminal.yes = options.yes;
  return options;
}

}  // namespace

int ExitStatusOf(EStartOutcome outcome) {
  switch (outcome) {
    case EStartOutcome::kCompleted:
      return kExitOk;
    case EStartOutcome::kStopped:
      return kExitStopped;
    case EStartOutcome::kRefused:
      break;
  }
  return kExitRefused;
}

int CmdRun(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CRunOptions options = ParseRunArgs(args);
  CCliDocument document;
  document.Open(options.document);

  CAppSettings settings;
  settings.Load();
  CSystemClock clock;
  CxLogFile trace(clock);
  trace.Setup(CxLogFile::MakeBase(settings.SettingsFolder(), settings.ProgramName()));
  CWorkFolders workFolders;
  CTerminalHost terminal(options.terminal, CTerminalIo::Standard(out, err), clock);
  CThrottledHost host(terminal, clock, kProgressUpdatesPerSecond);
  CRunFlag runFlag{1};
  CRunGenerationStore generations;
  CSharedLibrary unlhaLibrary;
  CUnlhaAPI unlha(unlhaLibrary, LibraryPathBesideProgram());
  CUnlhaArchiver archiver(unlha, clock, options.terminal.quiet ? nullptr : &host);
  CStartEnv env{.host = host,
                .settings = settings,
                .clock = clock,
                .runFlag = runFlag,
                .workFolders = workFolders,
                .trace = &trace,
                .seams = {.archiver = &archiver, .generations = &generations}};

  // The progress bars' counting pass only when the settings show them.
  options.request.progressBars = !options.singlePass && settings.DlgshowProgress != 0;
  CRunSnapshot snapshot = TakeRunSnapshot(document.Doc());
  CRunResult result;
  {
    CStopOnInterrupt stopOnCtrlC(runFlag);
    result = StartRun(snapshot, options.request, env);
  }
  host.Flush();
  terminal.EndProgress();
  ApplyRunResult(result, document.Doc(), terminal);
  return ExitStatusOf(result.m_outcome);
}

}  // namespace ostrivane::cli
