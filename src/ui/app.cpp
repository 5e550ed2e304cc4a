#include "ui/app.h"

#include <QAbstractButton>
#include <QDir>
#include <QTimer>
#include <cstdio>

#include "platform/desktop_registration.h"
#include "platform/process_paths.h"
#include "platform/split_path.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"

namespace ostrivane::ui {
namespace {

// The debug trace keeps seven-day files, four of them, waits up to ten seconds for a
// locked one and starts afresh beyond 5 MiB.
constexpr int kTraceDays = 7;
constexpr int kTraceCount = 4;
constexpr uint32_t kTraceOpenTimeoutMs = 10000;
constexpr uint64_t kTraceSizeLimit = 5242880;

}  // namespace

CQuorvelinApp::CQuorvelinApp() : m_trace(m_clock, &m_host) {}

CQuorvelinApp::~CQuorvelinApp() = default;

bool CQuorvelinApp::InitInstance(const std::vector<std::string>& args, const CAppStartOptions& options) {
  m_bStarting = true;
  m_cmdInfo.ParseCommandLine(args);
  // A document named relative to where the program was started is found there, before
  // the current folder becomes the program's folder.
  if (m_cmdInfo.m_nShellCommand == CUserCommandLineInfo::kFileOpen) {
    m_cmdInfo.m_strFileName = FullPathName(m_cmdInfo.m_strFileName);
  }
  SetUpSettings();
  if (options.registerDocumentType) {
    std::string error;
    if (!RegisterDocumentType(ExecutablePath(), m_clock, error)) m_trace.WriteStampedLine(error);
  }
  FirstReset();
  m_pMainWnd = std::make_unique<CMainFrame>(CMainFrameLinks{
      .doc = m_doc,
      .settings = m_settings,
      .defaults = *m_pDefaults,
      .workFolders = m_workFolders,
      .clock = m_clock,
      .startIconic = m_cmdInfo.m_bStartIconic,
      .pickers = options.pickers,
      .openUrl = options.openUrl,
  });
  m_host.SetParent(m_pMainWnd.get());
  if (!OpenFirstDocument()) return false;
  ShowMainWindow();
  m_bStarting = false;
  if (m_cmdInfo.m_bRunAtStart) {
    QTimer::singleShot(0, m_pMainWnd.get(), [window = m_pMainWnd.get()] {
      if (auto* start = window->findChild<QAbstractButton*>(kStartCopyButton)) start->click();
    });
  }
  return true;
}

void CQuorvelinApp::ExitInstance() {
  if (!m_bStarting) (void)m_settings.Save();
}

void CQuorvelinApp::SetUpSettings() {
  m_settings.Load();
  QDir::setCurrent(ToQt(m_settings.ProgramFolder()));
  m_trace.Setup(CxLogFile::MakeBase(m_settings.SettingsFolder(), m_settings.ProgramName()), kTraceDays,
                kTraceCount, kTraceOpenTimeoutMs, kTraceSizeLimit);
}

// The first document of the process also brings the favourite and the histories.
void CQuorvelinApp::FirstReset() {
  LoadPlugins();
  m_pDefaults = std::make_unique<CDefaultsFile>(CDefaultsFile::PathIn(m_settings.SettingsFolder()), m_clock,
                                                CDefaultsLinks{
                                                    .plugins = &m_plugins,
                                                    .trace = &m_trace,
                                                    .host = &m_host,
                                                    .quiet = m_cmdInfo.m_bQuiet,
                                                });
  m_pDefaults->Read();
  m_doc.m_nReadVersion = m_pDefaults->m_nReadVersion;
  m_doc.OnNewDocument();
}

// One plug-in that cannot be loaded leaves the program without any; the user is told
// which and why, and the program goes on.
void CQuorvelinApp::LoadPlugins() {
  std::string failure;
  if (m_plugins.LoadFolder(PluginFolder(), m_clock, failure) || failure.empty()) return;
  if (m_cmdInfo.m_bQuiet) {
    ReportUnattended(failure);
  } else {
    m_trace.WriteStampedLine(failure);
    m_host.ShowMessage(failure, EMsgIcon::kError, EMsgButtons::kOk);
  }
}

void CQuorvelinApp::ReportUnattended(const std::string& failure) {
  m_trace.WriteStampedLine(failure);
  std::fprintf(stderr, "ostrivane: %s\n", failure.c_str());
}

// A document that cannot be opened is told, and the program goes on with a new one;
// only a run asked for on the command line cannot go on without its document. Started
// without message windows (a scheduled run), the failure goes to the debug trace and
// standard error, so that no box waits for a person who is not there.
bool CQuorvelinApp::OpenFirstDocument() {
  if (m_cmdInfo.m_nShellCommand != CUserCommandLineInfo::kFileOpen) return true;
  CDocumentCommands& documents = m_pMainWnd->Documents();
  if (m_cmdInfo.m_bQuiet) {
    documents.SetFailureReport([this](const std::string& failure) { ReportUnattended(failure); });
  }
  const bool opened = documents.OpenPath(m_cmdInfo.m_strFileName);
  documents.SetFailureReport(nullptr);
  return opened || !m_cmdInfo.m_bRunAtStart;
}

// A window started minimised is shown by the placement, so that its restore rectangle
// is the stored one from the start.
void CQuorvelinApp::ShowMainWindow() {
  if (!m_cmdInfo.m_bStartIconic) m_pMainWnd->show();
}

}  // namespace ostrivane::ui
