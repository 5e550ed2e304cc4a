#pragma once
// The desktop program's application: the start-up in its order, the objects that live as
// long as the process (settings, debug trace, defaults file, document, command line),
// the main window, and what is saved at exit.
#include <memory>
#include <string>
#include <vector>

#include "diag/trace_log.h"
#include "platform/clock.h"
#include "platform/work_folders.h"
#include "plugin/plugin_table.h"
#include "settings/app_settings.h"
#include "settings/command_line.h"
#include "settings/defaults_file.h"
#include "settings/document.h"
#include "ui/app_document.h"
#include "ui/ask_user.h"
#include "ui/help.h"

namespace ostrivane::ui {

class CMainFrame;

// The command that starts a run, clicked once the window is up when the run switch is
// given.
inline constexpr const char* kStartCopyButton = "1142";

// What the start-up may be told beyond the command line (the tests use it).
struct CAppStartOptions {
  bool registerDocumentType = true;  // make the desktop know settings documents
  CFilePickers pickers = DialogFilePickers();
  UrlOpener openUrl = DesktopUrlOpener();
};

class CQuorvelinApp {
 public:
  CQuorvelinApp();
  ~CQuorvelinApp();
  CQuorvelinApp(const CQuorvelinApp&) = delete;
  CQuorvelinApp& operator=(const CQuorvelinApp&) = delete;

  // The start-up, with the arguments after the program's name (the toolkit's own
  // options taken out). False when the program cannot start.
  bool InitInstance(const std::vector<std::string>& args, const CAppStartOptions& options = {});
  // Saves the application settings when the start-up completed.
  void ExitInstance();

  CMainFrame* MainWindow() const { return m_pMainWnd.get(); }
  const CUserCommandLineInfo& CommandLine() const { return m_cmdInfo; }
  CAppSettings& Settings() { return m_settings; }
  CQuorvelinDoc& Document() { return m_doc; }
  CDefaultsFile& Defaults() { return *m_pDefaults; }

 private:
  void SetUpSettings();
  void FirstReset();
  void LoadPlugins();
  bool OpenFirstDocument();
  void ShowMainWindow();
  // A failure told where no person waits for a box: the debug trace and standard error.
  void ReportUnattended(const std::string& failure);

  CSystemClock m_clock;
  CAppSettings m_settings;
  CWidgetMessageHost m_host;
  CxLogFile m_trace;
  CWorkFolders m_workFolders;
  // The loaded plug-ins outlive every document and selection that holds their blocks.
  CPluginTable m_plugins;
  CQuorvelinDoc m_doc{&m_plugins};
  CUserCommandLineInfo m_cmdInfo;
  std::unique_ptr<CDefaultsFile> m_pDefaults;
  std::unique_ptr<CMainFrame> m_pMainWnd;
  // Set from the beginning of the start-up until it has succeeded.
  bool m_bStarting = false;
};

}  // namespace ostrivane::ui
