// The start-up and exit of the desktop program: the command line's switches, a
// document that cannot be opened, the first start's defaults, and what is saved.
#include <fstream>

#include "settings/defaults_file.h"
#include "ui/help.h"
#include "ui/main_window_fixture.h"
#include "ui/qt_text.h"
#include "ui/version_dialog.h"

namespace ostrivane::ui {
namespace {

using test::MainWindowFixture;

// The tests add nothing to MainWindowFixture. Start takes the command line and reports whether the
// program came up, Answer queues replies to its questions, and m_asked collects the texts shown.
class App : public MainWindowFixture {};

TEST_F(App, FirstStartSeedsTheHistoriesAndSavesTheSettingsAtExit) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(m_app->Defaults().History(kHistoryDstDir).GetSize(), 2);
  // Qt keeps the "[*]" placeholder for its modified mark in windowTitle(), so it is taken out
  // before the comparison.
  EXPECT_EQ(FromQt(Window().windowTitle().remove("[*]")), "無題 - OSTRIVANE");
  // The window is closed first and ExitInstance follows, as in a normal exit. The settings files
  // are read after both.
  ASSERT_TRUE(Window().close());
  m_app->ExitInstance();
  const std::string ini = FileText(m_home + "/OSTRIVANE.INI");
  EXPECT_NE(ini.find("Placement=0 , 1 , "), std::string::npos) << ini;
  EXPECT_NE(ini.find("FileBuffSize=1048576"), std::string::npos) << ini;
  EXPECT_FALSE(FileText(CDefaultsFile::PathIn(m_home)).empty());
}

TEST_F(App, SwitchesAreTakenAndADocumentNamedRelativeIsFoundWhereTheProgramStarted) {
  const std::string doc = m_dir / "list.qvn";
  CQuorvelinDoc written;
  written.OnNewDocument();
  std::string error;
  ASSERT_TRUE(written.OnSaveDocument(doc, error)) << error;
  // The document is named without a folder below, so the current folder at the time of Start
  // decides where it is looked for.
  ASSERT_TRUE(QDir::setCurrent(ToQt(m_dir.Path())));

  // Switches work with one or two dashes and in either case. Of the two documents the first is
  // opened and the second is ignored.
  ASSERT_TRUE(Start({"-m", "--ICON", "list.qvn", "other.qvn"}));
  EXPECT_TRUE(m_app->CommandLine().m_bQuiet);
  EXPECT_TRUE(m_app->CommandLine().m_bStartIconic);
  EXPECT_FALSE(m_app->CommandLine().m_bRunAtStart);
  EXPECT_EQ(m_app->Document().m_path.m_strFull, doc);
  EXPECT_TRUE(Window().isMinimized());
  // The program's folder is the current folder from now on.
  EXPECT_EQ(FromQt(QDir::currentPath()), m_app->Settings().ProgramFolder());
}

// The program goes on with a new document; only a run asked for cannot.
TEST_F(App, ADocumentThatCannotBeOpenedIsToldAndTheProgramGoesOn) {
  const std::string missing = m_dir / "missing.qvn";
  Answer({EMsgAnswer::kOk});
  ASSERT_TRUE(Start({missing}));
  ASSERT_EQ(m_asked.size(), 1u);
  EXPECT_NE(m_asked[0].find(missing), std::string::npos) << m_asked[0];
  EXPECT_TRUE(Window().isVisible());
  EXPECT_TRUE(m_app->Document().m_path.m_strFull.empty());

  // The first program has to be gone before a second one is started in the same test.
  m_app.reset();
  Answer({EMsgAnswer::kOk});
  // With -R a run was asked for, and without its document there is nothing to run, so Start
  // reports failure.
  EXPECT_FALSE(Start({"-R", missing}));
  m_app->ExitInstance();
  // A start that failed must not save a window placement at exit.
  EXPECT_EQ(FileText(m_home + "/OSTRIVANE.INI").find("Placement=0"), std::string::npos);
}

TEST_F(App, StartedWithoutMessageWindowsAFailedOpenAsksNothing) {
  const std::string missing = m_dir / "missing.qvn";
  // With -M not even the failed open is told; the result of Start is the one sign of it.
  EXPECT_FALSE(Start({"-M", "-R", missing}));
  EXPECT_TRUE(m_asked.empty());
  m_app.reset();
  // Later failures are shown again.
  ASSERT_TRUE(Start({"-M"}));
  Answer({EMsgAnswer::kOk});
  // The switch silences the start alone: this open fails afterwards and its message appears.
  EXPECT_FALSE(Window().Documents().OpenPath(missing));
  EXPECT_EQ(m_asked.size(), 1u);
}

TEST(VersionText, TakesTheLowEightBitsOfTheTwoLowParts) {
  // The third part 0x1234 keeps 0x34, which is 52, and the fourth part 0x5678 keeps 0x78, which is
  // 120. The first two parts are used as they are.
  EXPECT_EQ(FormatProductVersion(1, 2, 0x1234, 0x5678), "1.2.52.120");
  EXPECT_EQ(FormatProductVersion(0, 1, 0, 0), "0.1.0.0");
  CVersionDialog dialog;
  EXPECT_EQ(FromQt(dialog.windowTitle()), "ﾊﾞｰｼﾞｮﾝ情報");
  // The controls are looked up by object name, and those names are numbers held as text.
  ASSERT_NE(dialog.findChild<QLabel*>("1278"), nullptr);
  EXPECT_NE(dialog.findChild<QPushButton*>("1"), nullptr);
}

TEST(HelpPage, IsFoundBesideTheProgramOrInTheInstalledDocumentFolder) {
  ostrivane::test::CTempDir dir;
  const std::string bin = dir / "usr/bin";
  const std::string doc = dir / "usr/share/doc/ostrivane";
  ASSERT_EQ(std::system(("mkdir -p '" + bin + "' '" + doc + "'").c_str()), 0);
  EXPECT_EQ(FindHelpFile(bin), bin + "/OSTRIVANE.html");  // neither: the program's folder
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // next search.
  std::ofstream(doc + "/OSTRIVANE.html") << "<html></html>";
  EXPECT_EQ(FindHelpFile(bin), doc + "/OSTRIVANE.html");
  // When both files exist, the one beside the program wins.
  std::ofstream(bin + "/OSTRIVANE.html") << "<html></html>";
  EXPECT_EQ(FindHelpFile(bin), bin + "/OSTRIVANE.html");
}

}  // namespace
}  // namespace ostrivane::ui
