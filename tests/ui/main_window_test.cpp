// The main window's document commands, its own commands and its closing sequence,
// driven through its menus and keys.
#include <signal.h>
#include <sys/resource.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QUrl>

#include "platform/desktop_registration.h"
#include "plugin/change_str.h"
#include "settings/defaults_file.h"
#include "support/run_program.h"
#include "ui/copy_list_view.h"
#include "ui/main_window_fixture.h"
#include "ui/qt_text.h"

namespace ostrivane::ui {
namespace {

using test::MainWindowFixture;

// Drives the started program through numbered commands, keys, drops and direct document access,
// then compares titles, document state, settings and bytes on disk. CliDocument makes reference
// files, mostly before Start, and Trigger fires one command and lets pending events run. Answers
// must be queued before the step that raises the question, because the fixture's hook takes them
// from the front and fails the test when none is left. m_asked keeps growing during a test, so its
// size checks count every question and message since the start.
class MainWindow : public MainWindowFixture {
 protected:
  // A document of two items written by ostrivane-cli.
  std::string CliDocument(const std::string& name) {
    const std::string path = m_dir / name;
    // The command line program gets a home of its own, so running it leaves the settings folder of
    // the window under test alone.
    const std::map<std::string, std::string> env{{"OSTRIVANE_HOME", m_dir / "cli-home"}};
    EXPECT_EQ(ostrivane::test::RunCliProgram({"new", path}, env).status, 0);
    EXPECT_EQ(ostrivane::test::RunCliProgram(
                  {"add", path, "--src", "/data/文書", "--dst", "/backup/文書", "--copy", "*.txt *.odt"}, env)
                  .status,
              0);
    EXPECT_EQ(ostrivane::test::RunCliProgram(
                  {"add", path, "--src", "/data/photos", "--dst", "/backup/photos", "--ignore", "*.tmp"}, env)
                  .status,
              0);
    return path;
  }

  void Trigger(int command) {
    QAction* action = Window().Command(command);
    ASSERT_NE(action, nullptr) << command;
    action->trigger();
    Settle();
  }

  // The title as shown, without the place of the modified mark.
  std::string Title() { return FromQt(Window().windowTitle().remove("[*]")); }
};

TEST_F(MainWindow, EveryMenuCommandCarriesItsNumberTextAndKey) {
  ASSERT_TRUE(Start());
  struct Row {
    int id;
    const char* text;
    QKeySequence key;
  };
  // An empty key sequence is an expectation too: that command must have no shortcut. The texts are
  // compared raw, with the & that marks the menu letter.
  const Row rows[] = {
      {57600, "新規作成(&N)", QKeySequence(Qt::CTRL | Qt::Key_N)},
      {57601, "開く(&O)...", QKeySequence(Qt::CTRL | Qt::Key_O)},
      {57603, "上書き保存(&S)", QKeySequence(Qt::CTRL | Qt::Key_S)},
      {57604, "名前を付けて保存(&A)...", QKeySequence()},
      {57665, "アプリケーションの終了(&X)", QKeySequence()},
      {32775, "簡単設定(&W)...", QKeySequence()},
      {32773, "システム設定(&S)...", QKeySequence()},
      {32777, "設定ﾌｧｲﾙの関連付けを解除...", QKeySequence()},
      {59392, "ツールバー(&T)", QKeySequence()},
      {59393, "ステータスバー(&S)", QKeySequence()},
      {32778, "前回完了日時の表示(&L)...", QKeySequence()},
      {57667, "トピックの検索(&H)", QKeySequence()},
      {57664, "バージョン情報(&A)...", QKeySequence()},
  };
  for (const Row& row : rows) {
    QAction* action = Window().Command(row.id);
    ASSERT_NE(action, nullptr) << row.id;
    EXPECT_EQ(FromQt(action->text()), row.text) << row.id;
    EXPECT_EQ(action->shortcut(), row.key) << row.id;
  }
  EXPECT_EQ(FromQt(Window().Command(32778)->statusTip()), "完了日時");
  EXPECT_EQ(Title(), "無題 - OSTRIVANE");
}

TEST_F(MainWindow, ViewMenuShowsAndHidesTheToolBarAndTheStatusBar) {
  ASSERT_TRUE(Start());
  QWidget* toolBar = Window().findChild<QWidget*>("59392bar");
  ASSERT_NE(toolBar, nullptr);
  // A child widget counts as visible only while its window is shown, so this start state is what
  // lets the later "not visible" checks speak for the commands.
  ASSERT_TRUE(Window().statusBar()->isVisible());
  Trigger(59392);
  Trigger(59393);
  EXPECT_FALSE(toolBar->isVisible());
  EXPECT_FALSE(Window().statusBar()->isVisible());
  EXPECT_FALSE(Window().Command(59392)->isChecked());
  Trigger(59392);
  Trigger(59393);
  EXPECT_TRUE(toolBar->isVisible());
  EXPECT_TRUE(Window().statusBar()->isVisible());
}

TEST_F(MainWindow, SavedDocumentHasTheBytesTheCliWritesAndReopens) {
  const std::string cliDoc = CliDocument("cli.qvn");
  ASSERT_TRUE(Start({cliDoc}));
  EXPECT_EQ(Title(), "cli.qvn - OSTRIVANE");

  m_pickedPath = m_dir / "copy";  // the default extension is added
  Trigger(57604);
  const std::string saved = m_dir / "copy.qvn";
  // The CLI's file is the reference: both programs must write the same two items to identical
  // bytes.
  EXPECT_EQ(FileText(saved), FileText(cliDoc));
  EXPECT_EQ(Title(), "copy.qvn - OSTRIVANE");

  // Ctrl+S writes the same bytes again over the open document.
  m_app->Document().m_bModified = true;
  QTest::keyClick(&Window(), Qt::Key_S, Qt::ControlModifier);
  Settle();
  // The flag was set by hand before the key press, so its clearing proves that a save ran. The
  // byte comparison alone would also pass if Ctrl+S did nothing.
  EXPECT_FALSE(m_app->Document().m_bModified);
  EXPECT_EQ(FileText(saved), FileText(cliDoc));

  // Emptying the list first means the two items found after OpenPath can only have come from the
  // file.
  Trigger(57600);
  EXPECT_EQ(m_app->Document().m_list.m_items.GetSize(), 0);
  ASSERT_TRUE(Window().Documents().OpenPath(saved));
  ASSERT_EQ(m_app->Document().m_list.m_items.GetSize(), 2);
  EXPECT_EQ(m_app->Document().m_list.m_items[0].m_strSrcDir, "/data/文書");
  EXPECT_EQ(m_app->Document().m_list.m_items[1].m_strIgnoreMask, "*.tmp");
  EXPECT_TRUE(m_asked.empty());
}

// A write that fails (here: the file size limit, which holds even for root) is told,
// and the document on disk keeps its bytes.
TEST_F(MainWindow, FailedSaveIsToldAndLeavesTheFileAsItWas) {
  const std::string doc = CliDocument("keep.qvn");
  const std::string before = FileText(doc);
  ASSERT_TRUE(Start({doc}));
  // The extra item makes the document in memory differ from the one on disk, so a write that got
  // through would show in the byte comparison.
  m_app->Document().m_list.m_items.Add(CCopyDirInfo());
  m_app->Document().m_bModified = true;

  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // Only the soft limit drops to 16 bytes. The hard limit stays as it was, because a process
  // without privileges could not raise it again afterwards.
  const rlimit tiny{16, old.rlim_max};
  struct sigaction ignore {}, previous{};
  // Passing the file size limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write fails with an error that the program can report.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  setrlimit(RLIMIT_FSIZE, &tiny);
  Answer({EMsgAnswer::kOk});
  Trigger(57603);
  // The limit is restored before the signal handling, or a write in between could kill the test
  // program. Both come before the first ASSERT here, since that would leave the test early and
  // pass the tiny limit on to later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &previous, nullptr);

  ASSERT_EQ(m_asked.size(), 1u);
  EXPECT_NE(m_asked[0].find(doc), std::string::npos) << m_asked[0];
  EXPECT_EQ(FileText(doc), before);
  EXPECT_TRUE(m_app->Document().m_bModified);
}

TEST_F(MainWindow, UnreadableDocumentGivesTheMessageAndANewDocument) {
  const std::string good = CliDocument("good.qvn");
  const std::string bad = m_dir / "bad.qvn";
  // A settings document whose magic differs in letter case only.
  std::string bytes = FileText(good);
  // Nine bytes from offset 1 are replaced by nine others, so the length and every other byte stay
  // the same and only the magic can cause the refusal.
  bytes.replace(1, 9, "QUORVELIN");
  std::ofstream(bad, std::ios::binary) << bytes;
  ASSERT_TRUE(Start({good}));

  Answer({EMsgAnswer::kOk});
  EXPECT_FALSE(Window().Documents().OpenPath(bad));
  ASSERT_EQ(m_asked.size(), 1u);
  EXPECT_EQ(m_asked[0], "このファイルは読めません");
  // The two items of good.qvn are gone as well: a failed open ends in an empty untitled document,
  // not in the one open before.
  EXPECT_EQ(m_app->Document().m_list.m_items.GetSize(), 0);
  EXPECT_EQ(Title(), "無題 - OSTRIVANE");
  EXPECT_TRUE(Window().isVisible());
}

TEST_F(MainWindow, RecentFilesListTheLastFourNewestFirstAndForgetAVanishedOne) {
  std::vector<std::string> docs;
  // Five documents, one more than the list holds. Opened from a to e they leave e, d, c, b, with
  // numbers 57616 to 57619, and a.qvn drops out.
  for (const char* name : {"a.qvn", "b.qvn", "c.qvn", "d.qvn", "e.qvn"}) docs.push_back(CliDocument(name));
  ASSERT_TRUE(Start());
  for (const std::string& doc : docs) ASSERT_TRUE(Window().Documents().OpenPath(doc));

  const QAction* first = Window().Command(57616);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->text().endsWith("e.qvn")) << FromQt(first->text());
  EXPECT_EQ(Window().Command(57620), nullptr);
  const CAppSettings& settings = m_app->Settings();
  EXPECT_EQ(settings.ReadString("Recent File List", "File1"), docs[4]);
  EXPECT_EQ(settings.ReadString("Recent File List", "File4"), docs[1]);

  // Choosing a file from the list opens it; one that has gone is told and dropped.
  Window().Command(57619)->trigger();  // b.qvn
  EXPECT_EQ(m_app->Document().m_path.m_strFull, docs[1]);
  // Opening b.qvn moved it to the front, so the order is now b, e, d, c and the last number stands
  // for c.qvn, the file deleted here. Once it is dropped three entries remain, and both File4 and
  // command 57619 are empty.
  std::remove(docs[2].c_str());
  Answer({EMsgAnswer::kOk});
  Window().Command(57619)->trigger();  // c.qvn, now last
  Settle();
  EXPECT_EQ(m_asked.size(), 1u);
  EXPECT_EQ(m_app->Document().m_path.m_strFull, docs[1]);
  EXPECT_EQ(settings.ReadString("Recent File List", "File4"), "");
  EXPECT_EQ(Window().Command(57619), nullptr);
}

TEST_F(MainWindow, ClosingAsksToSaveAModifiedDocument) {
  const std::string doc = CliDocument("list.qvn");
  ASSERT_TRUE(Start({doc}));
  m_app->Document().m_bModified = true;
  // The flag was written straight into the document, so the window has to be told before its
  // modified mark can follow.
  Window().DocumentChanged();
  EXPECT_TRUE(Window().isWindowModified());
  const std::string defaults = CDefaultsFile::PathIn(m_home);

  // Cancel: the window stays and nothing is written.
  Answer({EMsgAnswer::kCancel});
  EXPECT_FALSE(Window().close());
  EXPECT_EQ(m_asked.back(), "list.qvn への変更を保存しますか?");
  // FileText gives an empty string for a file that does not exist, so this holds when the defaults
  // file was never created.
  EXPECT_TRUE(FileText(defaults).empty());
  EXPECT_TRUE(Window().isVisible());

  // No: the window closes without saving, writes the defaults file and keeps its place.
  Answer({EMsgAnswer::kNo});
  const std::string before = FileText(doc);
  Window().setGeometry(40, 50, Window().width() + 30, Window().height() + 20);
  const QRect normal = Window().geometry();
  EXPECT_TRUE(Window().close());
  EXPECT_EQ(FileText(doc), before);
  EXPECT_FALSE(FileText(defaults).empty());
  const CWindowPlacement& placement = m_app->Settings().Placement();
  EXPECT_EQ(placement.m_nLeft, normal.left());
  // The stored bottom is the edge just past the last row, while QRect::bottom() is one less. With
  // top 50 and height 600 the placement holds 650, where QRect::bottom() gives 649.
  EXPECT_EQ(placement.m_nBottom, normal.top() + normal.height());
}

TEST_F(MainWindow, ClosingAnUntitledDocumentWithYesSavesItFirst) {
  ASSERT_TRUE(Start());
  m_app->Document().m_list.m_items.Add(CCopyDirInfo());
  m_app->Document().m_bModified = true;
  // An untitled document has no path to save to, so Yes leads to the file chooser, which the
  // fixture answers with this path.
  m_pickedPath = m_dir / "new.qvn";
  Answer({EMsgAnswer::kYes});
  Window().Command(57665)->trigger();
  EXPECT_FALSE(Window().isVisible());
  EXPECT_EQ(m_asked.at(0), "無題 への変更を保存しますか?");
  CQuorvelinDoc reread;
  std::string message;
  ASSERT_EQ(reread.OnOpenDocument(m_pickedPath, message), EDocOpenResult::kOpened) << message;
  EXPECT_EQ(reread.m_list.m_items.GetSize(), 1);
}

TEST_F(MainWindow, LastRunDateSwitchAsksOnlyWhenTurnedOn) {
  const std::string doc = CliDocument("dated.qvn");
  ASSERT_TRUE(Start({doc}));
  m_app->Document().m_dtLastRun = CDateTime::Parse("2026/12/01 08:30:00");
  QAction* item = Window().Command(32778);
  QLabel* label = Window().View().findChild<QLabel*>("1292");
  ASSERT_NE(label, nullptr);

  Answer({EMsgAnswer::kNo});
  item->trigger();
  EXPECT_EQ(m_asked.back(), kAskLastRunDateOn);
  EXPECT_EQ(m_app->Settings().LastRunDate, 0);
  // A checkable action flips its own mark when triggered, before anyone is asked, so after No the
  // mark has to be set back to match the setting.
  EXPECT_FALSE(item->isChecked());
  EXPECT_TRUE(label->text().isEmpty());

  Answer({EMsgAnswer::kYes});
  item->trigger();
  EXPECT_EQ(m_app->Settings().LastRunDate, 1);
  EXPECT_TRUE(item->isChecked());
  EXPECT_TRUE(label->text().startsWith(QString::fromUtf8("前回の作業完了日時："))) << FromQt(label->text());

  item->trigger();  // off: no question
  EXPECT_EQ(m_asked.size(), 2u);
  EXPECT_EQ(m_app->Settings().LastRunDate, 0);
  EXPECT_FALSE(item->isChecked());
  EXPECT_TRUE(label->text().isEmpty());
}

TEST_F(MainWindow, RemovingTheAssociationAsksAndThenRemovesOurFiles) {
  // Desktop entries and MIME packages of a user live under XDG_DATA_HOME. Pointing it into the
  // temporary folder for the whole test keeps the real ones untouched.
  const ostrivane::test::CScopedEnv dataHome("XDG_DATA_HOME", (m_dir / "data").c_str());
  ASSERT_TRUE(Start());
  CSystemClock clock;
  std::string error;
  // The fixture starts the program with registration switched off, so the association to be
  // removed is made here.
  ASSERT_TRUE(RegisterDocumentType("/opt/ostrivane/bin/ostrivane", clock, error)) << error;
  const CDocumentTypeFiles files = DocumentTypeFiles();
  ASSERT_FALSE(FileText(files.m_strDesktopFile).empty());

  Answer({EMsgAnswer::kNo});
  Window().Command(32777)->trigger();
  EXPECT_EQ(m_asked.back(), kAskRemoveAssociation);
  EXPECT_FALSE(FileText(files.m_strDesktopFile).empty());

  Answer({EMsgAnswer::kYes});
  Window().Command(32777)->trigger();
  EXPECT_TRUE(FileText(files.m_strDesktopFile).empty());
  EXPECT_TRUE(FileText(files.m_strMimePackage).empty());
  EXPECT_EQ(m_asked.size(), 2u);  // no message follows
}

TEST_F(MainWindow, HelpOpensThePageBesideTheProgramInTheBrowser) {
  ASSERT_TRUE(Start());
  Trigger(57667);
  QTest::keyClick(&Window(), Qt::Key_F1);
  Settle();
  // The menu command and F1 must each hand over one page. The size is asserted because the first
  // entry is read next.
  ASSERT_EQ(m_openedUrls.size(), 2u);
  const std::string page = FromQt(m_openedUrls[0].toLocalFile());
  EXPECT_EQ(page, FindHelpFile(m_app->Settings().ProgramFolder()));
  EXPECT_NE(FileText(page).find("OSTRIVANE"), std::string::npos);
}

TEST_F(MainWindow, DroppedDocumentsOpenInTurnAndOtherDropsAreRefused) {
  const std::string first = CliDocument("first.qvn");
  const std::string second = CliDocument("second.qvn");
  ASSERT_TRUE(Start());
  auto drop = [this](const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window(), &enter);
    // A refused enter event ends the drag, as on a real desktop, so no drop event is sent after
    // it.
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window(), &dropped);
    Settle();
    return true;
  };
  // The name ends like a document, but the address is not a local file, and that alone must refuse
  // it.
  EXPECT_FALSE(drop({QUrl("https://example.org/list.qvn")}));
  EXPECT_TRUE(drop({QUrl::fromLocalFile(ToQt(first)), QUrl::fromLocalFile(ToQt(second))}));
  EXPECT_EQ(m_app->Document().m_path.m_strFull, second);
  // Second place in the list shows that the first document really was opened before the second
  // replaced it.
  EXPECT_EQ(m_app->Settings().ReadString("Recent File List", "File2"), first);
}

}  // namespace
}  // namespace ostrivane::ui

namespace ostrivane::ui {
namespace {

// A plug-in expands its texts against the folders in the editing area, as they stand
// after the last edit.
TEST_F(MainWindow, ThePluginsTextExpansionTakesTheFoldersBeingEdited) {
  ASSERT_TRUE(Start());
  // Sends real key presses, so the field reports the change as it does for a user's typing. The
  // old text is deleted first because keyClicks only adds to what is there.
  const auto type = [&](const char* id, const QString& text) {
    QLineEdit* edit = Window().findChild<QLineEdit*>(id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  };
  type("1156", "/data/photos");
  type("1157", "/backup/photos");
  char output[128];
  char missing[32];
  // <- becomes the folder in field 1156, <+ the one in 1157, and <] gives photos, the last name of
  // both. The bars pass through unchanged.
  HostChangeStr("<-|<+|<]", output, sizeof output, missing, sizeof missing);
  EXPECT_STREQ(output, "/data/photos|/backup/photos|photos");
  // Nothing is saved or confirmed between this edit and the next call, so a folder remembered from
  // the first expansion would show up as /data/photos.
  type("1156", "/data/music");
  HostChangeStr("<-", output, sizeof output, missing, sizeof missing);
  EXPECT_STREQ(output, "/data/music");
}

}  // namespace
}  // namespace ostrivane::ui
