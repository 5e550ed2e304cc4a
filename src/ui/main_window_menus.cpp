// The main window's menus, tool bar and status bar.
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "core/str_format.h"
#include "ui/copy_list_view.h"
#include "ui/main_window.h"
#include "ui/main_window_icons.h"
#include "ui/qt_text.h"

namespace ostrivane::ui {
namespace {

// The status text and the tool tip of a command, separated by "\n".
struct CPrompt {
  // AddCommand gives the action this number as its object name.
  int id;
  const char* text;
};
// PromptOf searches this table by number. A command missing here gets no status text, and its tool
// tip stays the one Qt derives from the menu text.
constexpr CPrompt kPrompts[] = {
    {57600, "新規にファイルを作成\n新規作成"},
    {57601, "既存のファイルを開く\n開く"},
    {57603, "開いているファイルを上書きして保存\n上書き保存"},
    {57604, "開いているファイルに名前を付けて保存\n名前を付けて保存"},
    {57665, "アプリケーションを終了し、ファイルの保存を指示\n終了"},
    {32775, "簡単設定\n簡単設定"},
    {32773, "システム設定\nシステム設定"},
    {32777, "設定ﾌｧｲﾙの関連付けを解除\n設定ﾌｧｲﾙの関連付けを解除"},
    {59392, "ツールバーの表示/非表示\nツールバーの表示切り替え"},
    {59393, "ステータスバーの表示/非表示\nステータスバーの表示切り替え"},
    {32778, "完了日時\n完了日時"},
    {57667, "ヘルプ トピックの一覧を表示\nヘルプ トピック"},
    {57664, "プログラム情報、バージョン、著作権を表示\nバージョン情報"},
};
constexpr const char* kRecentPrompt = "指定のファイルを開く\n最近使ったファイル";
constexpr const char* kIdleText = "レディ";
// The recent files are numbered upward from here by their place in the list, so the third one is
// 57618.
constexpr int kFirstRecentFile = 57616;

// A null prompt leaves the action as it is. A prompt without "\n" serves as both status text and
// tool tip, as the missing second part falls back to the first.
void SetPrompt(QAction* action, const char* prompt) {
  if (!prompt) return;
  const QStringList parts = QString::fromUtf8(prompt).split('\n');
  action->setStatusTip(parts.value(0));
  action->setToolTip(parts.value(1, parts.value(0)));
}

const char* PromptOf(int id) {
  for (const CPrompt& prompt : kPrompts) {
    if (prompt.id == id) return prompt.text;
  }
  return nullptr;
}

}  // namespace

// Searches the window's whole object tree by name, so a command number must name one action alone.
// The result is null when no action has the number.
QAction* CMainFrame::Command(int id) const { return findChild<QAction*>(QString::number(id)); }

QAction* CMainFrame::AddCommand(QMenu* menu, int id, const char* text, const char* prompt) {
  QAction* action = menu->addAction(QString::fromUtf8(text));
  action->setObjectName(QString::number(id));
  // addAction made the menu the owner; from here on the window owns the action, while the menu
  // goes on showing it.
  action->setParent(this);
  // A prompt passed in takes precedence over the table.
  SetPrompt(action, prompt ? prompt : PromptOf(id));
  return action;
}

// Has to run after m_pView is created, as the easy setup command is connected to it, and before
// CreateToolBar and CreateStatusBar, which look up actions and the view menu made here.
void CMainFrame::CreateMenus() {
  m_pFileMenu = menuBar()->addMenu(QString::fromUtf8("ﾌｧｲﾙ(&F)"));
  QAction* fileNew = AddCommand(m_pFileMenu, 57600, "新規作成(&N)");
  fileNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  connect(fileNew, &QAction::triggered, this, [this] { m_documents.New(); });
  QAction* fileOpen = AddCommand(m_pFileMenu, 57601, "開く(&O)...");
  fileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  connect(fileOpen, &QAction::triggered, this, [this] { m_documents.Open(); });
  QAction* fileSave = AddCommand(m_pFileMenu, 57603, "上書き保存(&S)");
  fileSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  connect(fileSave, &QAction::triggered, this, [this] { m_documents.Save(); });
  connect(AddCommand(m_pFileMenu, 57604, "名前を付けて保存(&A)..."), &QAction::triggered, this,
          [this] { m_documents.SaveAs(); });
  m_pFileMenu->addSeparator();
  // Kept as the fixed point before which FillRecentFiles inserts its entries.
  m_pRecentEnd = m_pFileMenu->addSeparator();
  connect(AddCommand(m_pFileMenu, 57665, "アプリケーションの終了(&X)"), &QAction::triggered, this,
          &QWidget::close);

  QMenu* settings = menuBar()->addMenu(QString::fromUtf8("設定(&S)"));
  connect(AddCommand(settings, 32775, "簡単設定(&W)..."), &QAction::triggered, m_pView,
          &CCopyListView::OpenEasySetup);
  // The system settings dialog comes with the small dialogs; until then the command
  // is shown but cannot be chosen.
  AddCommand(settings, 32773, "システム設定(&S)...")->setEnabled(false);
  settings->addSeparator();
  connect(AddCommand(settings, 32777, "設定ﾌｧｲﾙの関連付けを解除..."), &QAction::triggered, this,
          &CMainFrame::OnRemoveAssociation);

  // Stays empty here. CreateToolBar and then CreateStatusBar find the menu by this name and append
  // their entries, so the order of those calls is the order of the entries.
  menuBar()->addMenu(QString::fromUtf8("表示(&V)"))->setObjectName("menuView");

  QMenu* help = menuBar()->addMenu(QString::fromUtf8("ﾍﾙﾌﾟ(&H)"));
  connect(AddCommand(help, 57667, "トピックの検索(&H)"), &QAction::triggered, this, &CMainFrame::OnHelp);
  help->addSeparator();
  connect(AddCommand(help, 57664, "バージョン情報(&A)..."), &QAction::triggered, this, &CMainFrame::OnAbout);
  // The help key opens the same page.
  auto* helpKey = new QShortcut(QKeySequence::HelpContents, this);
  connect(helpKey, &QShortcut::activated, this, &CMainFrame::OnHelp);
}

// The buttons are the menu's own actions, so a button and its menu entry share handler, picture
// and enabled state.
void CMainFrame::CreateToolBar() {
  QToolBar* bar = addToolBar(QString::fromUtf8("ツールバー"));
  // The suffix keeps the bar's name apart from 59392, which names the action that shows and hides
  // it.
  bar->setObjectName("59392bar");
  bar->setMovable(false);
  bar->addAction(Command(57600));
  bar->addAction(Command(57601));
  bar->addAction(Command(57603));
  bar->addSeparator();
  bar->addAction(Command(32775));
  bar->addSeparator();
  bar->addAction(Command(57667));
  SetToolBarIcons(*this, *style());

  QMenu* view = findChild<QMenu*>("menuView");
  // Qt keeps this action in step with the bar's visibility, so no connection is needed, unlike for
  // the status bar below.
  QAction* showBar = bar->toggleViewAction();
  showBar->setText(QString::fromUtf8("ツールバー(&T)"));
  showBar->setObjectName("59392");
  SetPrompt(showBar, PromptOf(59392));
  view->addAction(showBar);
}

void CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("59393bar");
  auto* idle = new QLabel(QString::fromUtf8(kIdleText), bar);
  idle->setObjectName("statusMessage");
  // An ordinary widget is covered while a temporary message, such as a command's status tip, is
  // shown, and comes back when the message clears.
  bar->addWidget(idle, 1);
  // The lock-key panes; the toolkit cannot tell the state of the lock keys, so they
  // stand greyed as the window system's own indicators stand in for them.
  for (const char* indicator : {"ｶﾅ", "CAP", "NUM", "SCRL"}) {
    auto* pane = new QLabel(QString::fromUtf8(indicator), bar);
    pane->setFrameShape(QFrame::StyledPanel);
    pane->setFrameShadow(QFrame::Sunken);
    pane->setAlignment(Qt::AlignCenter);
    pane->setEnabled(false);
    // Permanent widgets stand at the right end and are not covered by temporary messages.
    bar->addPermanentWidget(pane);
  }

  QMenu* view = findChild<QMenu*>("menuView");
  QAction* showBar = view->addAction(QString::fromUtf8("ステータスバー(&S)"));
  showBar->setObjectName("59393");
  showBar->setParent(this);
  showBar->setCheckable(true);
  // Ticked before the connection below is made, so setting the initial state does not call
  // setVisible.
  showBar->setChecked(true);
  SetPrompt(showBar, PromptOf(59393));
  connect(showBar, &QAction::toggled, bar, &QWidget::setVisible);
  view->addSeparator();
  QAction* lastRun = AddCommand(view, 32778, "前回完了日時の表示(&L)...");
  lastRun->setCheckable(true);
  lastRun->setChecked(m_settings.LastRunDate != 0);
  // Connected to triggered, not toggled, because OnLastRunDate calls setChecked itself. With
  // toggled, taking the tick back after a "no" would enter the handler again and repeat the
  // question.
  connect(lastRun, &QAction::triggered, this, &CMainFrame::OnLastRunDate);
}

// The recent files sit between the two separators of the file menu; with none, the
// greyed placeholder stands there.
void CMainFrame::FillRecentFiles() {
  // Takes out what the previous call put in, the placeholder included, as DocumentChanged calls
  // this again and again.
  for (QAction* action : m_recentActions) {
    m_pFileMenu->removeAction(action);
    // The action may be the one being triggered: it goes later, its number now.
    action->setObjectName(QString());
    action->deleteLater();
  }
  m_recentActions.clear();
  const std::vector<std::string>& paths = m_recent.Paths();
  if (paths.empty()) {
    QAction* none = new QAction(QString::fromUtf8("最新のファイル"), this);
    none->setObjectName(QString::number(kFirstRecentFile));
    none->setEnabled(false);
    m_recentActions << none;
  }
  const QFontMetrics metrics(m_pFileMenu->font());
  for (size_t i = 0; i < paths.size(); ++i) {
    // The path is cut in the middle to about 48 average characters, which keeps its start and its
    // file name. Ampersands are doubled after the cut, so that the menu shows them instead of
    // making a shortcut key of the next letter.
    QString shown = metrics.elidedText(ToQt(paths[i]), Qt::ElideMiddle, metrics.averageCharWidth() * 48);
    // The number is filled in before the path, so a "%1" inside a path is not taken for a place
    // marker. The first entry reads "&1 " and the path, which makes 1 its key.
    QAction* action = new QAction(QString("&%1 %2").arg(i + 1).arg(shown.replace('&', "&&")), this);
    action->setObjectName(QString::number(kFirstRecentFile + static_cast<int>(i)));
    SetPrompt(action, kRecentPrompt);
    // The handler keeps its own copy, since paths refers to the list inside m_recent, which may
    // have changed by the time the entry is chosen.
    const std::string path = paths[i];
    connect(action, &QAction::triggered, this, [this, path] { m_documents.OpenPath(path); });
    m_recentActions << action;
  }
  m_pFileMenu->insertActions(m_pRecentEnd, m_recentActions);
}

}  // namespace ostrivane::ui
