#pragma once
// The main window: the program's one top-level window, holding the menus, the tool bar,
// the status bar and the copy list view. It handles the document commands, the window's
// own commands (system settings, removing the file association, the completion-date
// switch, help, version) and the closing sequence.
#include <QAction>
#include <QMainWindow>
#include <memory>

#include "platform/clock.h"
#include "platform/work_folders.h"
#include "plugin/change_str.h"
#include "settings/app_settings.h"
#include "settings/defaults_file.h"
#include "settings/document.h"
#include "ui/app_document.h"
#include "ui/app_recent_files.h"
#include "ui/ask_user.h"
#include "ui/help.h"

class QLabel;
class QMenu;

namespace ostrivane::ui {

class CCopyListView;

// The questions of the window's own commands.
inline constexpr const char* kAskLastRunDateOn =
    "この設定をＯＮにすると作業完了の度に\n完了日時を設定ファイルに書き込みます\nよろしいですか";
inline constexpr const char* kAskRemoveAssociation =
    "設定ファイルの関連付けを解除します\nよろしいですか\n再度このソフトを起動すると自動的に関連付けされます";
inline constexpr const char* kAppTitle = "OSTRIVANE";

// What the window works with; all of it outlives the window.
struct CMainFrameLinks {
  CQuorvelinDoc& doc;
  CAppSettings& settings;
  CDefaultsFile& defaults;
  CWorkFolders& workFolders;
  IClock& clock;
  bool startIconic = false;                 // the window starts minimised
  CFilePickers pickers = DialogFilePickers();
  UrlOpener openUrl = DesktopUrlOpener();   // the browser that shows the help
};

class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  explicit CMainFrame(const CMainFrameLinks& links, QWidget* parent = nullptr);
  ~CMainFrame() override;

  CCopyListView& View() { return *m_pView; }
  CDocumentCommands& Documents() { return m_documents; }
  IMessageHost& MessageHost() { return m_host; }
  // The action of a command, found by its number.
  QAction* Command(int id) const;

  // Refreshes the title (document name, modified mark) and the recent-file menu.
  void DocumentChanged();

 public slots:
  void OnLastRunDate();
  void OnRemoveAssociation();
  void OnHelp();
  void OnAbout();
  // The stored placement, applied once the view has finished its first set-up; a
  // window started minimised is first shown here, at its place.
  void ApplyStoredPlacement();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* AddCommand(QMenu* menu, int id, const char* text, const char* prompt = nullptr);
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void FillRecentFiles();
  void UpdateSizingLimit();
  bool CanCloseFrame();

  CQuorvelinDoc& m_doc;
  CAppSettings& m_settings;
  CDefaultsFile& m_defaults;
  CWorkFolders& m_workFolders;
  IClock& m_clock;
  bool m_bStartIconic;
  UrlOpener m_openUrl;
  CWidgetMessageHost m_host;
  CRecentFileList m_recent;
  CDocumentCommands m_documents;
  // What the plug-ins' text expansion takes its folders from: the editing area's boxes.
  CChangeStrSource m_changeStr;
  CInstalledChangeStr m_installedChangeStr;
  CCopyListView* m_pView = nullptr;
  QMenu* m_pFileMenu = nullptr;
  QAction* m_pRecentEnd = nullptr;  // the separator after the recent files
  QList<QAction*> m_recentActions;
  bool m_bPlacementApplied = false;
};

}  // namespace ostrivane::ui
