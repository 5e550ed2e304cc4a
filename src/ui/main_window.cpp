#include "ui/main_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QTimer>

#include "platform/desktop_registration.h"
#include "ui/copy_list_view.h"
#include "ui/list_drop_edit.h"
#include "ui/placement.h"
#include "ui/qt_text.h"
#include "ui/version_dialog.h"

namespace ostrivane::ui {

CMainFrame::CMainFrame(const CMainFrameLinks& links, QWidget* parent)
    : QMainWindow(parent),
      m_doc(links.doc),
      m_settings(links.settings),
      m_defaults(links.defaults),
      m_workFolders(links.workFolders),
      m_clock(links.clock),
      m_bStartIconic(links.startIconic),
      m_openUrl(links.openUrl),
      m_host(this),
      m_recent(links.settings),
      m_documents(links.doc, m_recent, this, links.pickers, [this] { m_pView->DocumentReplaced(); },
                  [this] { DocumentChanged(); }),
      m_changeStr(links.settings, links.clock),
      m_installedChangeStr(m_changeStr) {
  setObjectName("128");
  m_recent.Load();
  m_pView = new CCopyListView(m_doc, m_settings, m_defaults, m_clock, this);
  setCentralWidget(m_pView);
  m_pView->installEventFilter(this);
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  connect(m_pView, &CCopyListView::documentModified, this, &CMainFrame::DocumentChanged);
  connect(m_pView, &CCopyListView::firstInitialisationDone, this, &CMainFrame::ApplyStoredPlacement);
  connect(m_pView, &CCopyListView::foldersEdited, this, [this](const QString& src, const QString& dst) {
    m_changeStr.SetDocumentPath(m_doc.m_path.m_strFull);
    m_changeStr.SetFolders(FromQt(src), FromQt(dst));
  });
  m_changeStr.SetFolders(m_pView->EditCopy().m_strSrcDir, m_pView->EditCopy().m_strDstDir);
  setAcceptDrops(true);
  DocumentChanged();
  UpdateSizingLimit();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::DocumentChanged() {
  setWindowTitle(ToQt(m_documents.Title()) + "[*] - " + kAppTitle);
  setWindowModified(m_doc.m_bModified);
  FillRecentFiles();
}

// The completion-date switch: turning it on asks first, as from then on every finished
// run writes into the settings document.
void CMainFrame::OnLastRunDate() {
  if (m_settings.LastRunDate == 0 && !AskYesNo(this, kAskLastRunDateOn)) {
    Command(32778)->setChecked(false);
    return;
  }
  m_settings.LastRunDate = m_settings.LastRunDate == 0 ? 1 : 0;
  Command(32778)->setChecked(m_settings.LastRunDate != 0);
  m_pView->RefreshLastRunLabel();
}

// The association comes back at the next start, which registers it again. Only a
// failure is told.
void CMainFrame::OnRemoveAssociation() {
  if (!AskYesNo(this, kAskRemoveAssociation)) return;
  std::string error;
  if (!UnregisterDocumentType(m_clock, error)) AskUser(this, error, EMsgIcon::kError, EMsgButtons::kOk);
}

void CMainFrame::OnHelp() { ShowHelp(this, m_settings.ProgramFolder(), m_openUrl); }

void CMainFrame::OnAbout() {
  CVersionDialog dialog(this);
  dialog.exec();
}

void CMainFrame::ApplyStoredPlacement() {
  if (m_bPlacementApplied) return;
  m_bPlacementApplied = true;
  UpdateSizingLimit();
  if (m_settings.PlacementValid()) {
    ApplyPlacement(*this, m_settings.Placement(), m_bStartIconic);
  } else if (m_bStartIconic) {
    showMinimized();
  }
}

// The window never gets smaller than the whole form of the view.
void CMainFrame::UpdateSizingLimit() { m_pView->setMinimumSize(m_pView->FormMinimumSize()); }

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pView && event->type() == QEvent::LayoutRequest) UpdateSizingLimit();
  return QMainWindow::eventFilter(watched, event);
}

// The closing sequence: unsaved edits of the view, the document's own question, then
// what the program keeps for the next start.
bool CMainFrame::CanCloseFrame() {
  if (!m_pView->ConfirmLeavingEdits()) return false;
  if (!m_documents.SaveModified()) return false;
  // The placement recorded is that of the compact form, in which the view starts.
  m_pView->SetCompact(true);
  m_defaults.Write();
  m_workFolders.CleanUp(m_host);
  m_settings.SetPlacement(CapturePlacement(*this));
  return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (CanCloseFrame()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (!LocalPaths(event->mimeData()).empty()) event->acceptProposedAction();
}

// Each dropped file is opened in turn, as if chosen with Open; the last one stays open.
void CMainFrame::dropEvent(QDropEvent* event) {
  const std::vector<std::string> files = LocalPaths(event->mimeData());
  if (files.empty()) return;
  event->acceptProposedAction();
  activateWindow();
  // Opened after the drop has finished, so that no question holds up the program the
  // files came from.
  QTimer::singleShot(0, this, [this, files] {
    for (const std::string& file : files) m_documents.OpenPath(file);
  });
}

}  // namespace ostrivane::ui
