// Where an item's result log lies, how a pass opens it (the folder question, new or
// appended, an open that fails) and which logs are shown after a run.
#include "job/log_open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/try_err.h"
#include "job/job_fixture.h"
#include "platform/file_copy.h"
#include "platform/file_ops.h"

namespace ostrivane {
namespace {

using test::CJobFixture;
using test::ReadFileBytes;
using test::WriteFileBytes;

// The host receives this text with the missing folder's path joined on directly, so the closing
// line break puts the path on a line of its own.
constexpr char kFolderQuestion[] = "ログ出力用のフォルダが存在しません\n作成しますか\n";

class LogOpenTest : public ::testing::Test, public CJobFixture {
 protected:
  LogOpenTest() {
    m_item.m_strSrc = m_dir / "src";
    m_item.m_strDst = m_dir / "dst";
    // Place 3 takes the folder from m_strLogDir. That folder is created here, so the folder
    // question arises just in tests that point m_strLogDir elsewhere.
    m_item.m_prm.m_nLogPlace = 3;
    m_item.m_prm.m_strLogDir = m_dir / "logs";
    ::mkdir(m_item.m_prm.m_strLogDir.c_str(), 0755);
    m_buffers.Allocate(4096, nullptr);
  }
  // Built from the item's current parameters, so it follows a changed folder or name, but it
  // matches the real path only while the place is 3.
  std::string LogFile() const { return m_item.m_prm.m_strLogDir + "/" + m_item.m_prm.m_strLogName; }
  // Opens the log for a pass over item index and writes one line.
  void OpenAndWrite(int index, bool secondPass, const std::string& line) {
    // The run is new on each call. What one call leaves for the next is in m_ctx, above all
    // m_strLastLogPath, which decides between appending and starting afresh.
    CItemRun run(m_item, m_flag, m_host, m_clock);
    run.m_pRun = &m_ctx;
    run.m_nIndex = index;
    OpenItemLog(run, secondPass);
    // Also reached when logging is off or a failed open was skipped; the line must then vanish
    // without creating a file.
    run.m_log.WriteLine(line);
    run.m_log.Close();
  }

  CCopyDirInfo m_item;
  CCopyBuffers m_buffers;
  // Members are initialised in declaration order, so m_buffers must stay above the context that
  // takes it.
  CRunContext m_ctx{m_host, m_clock, m_settings, m_buffers, m_flag};
};

TEST_F(LogOpenTest, TheFolderFollowsThePlace) {
  m_item.m_prm.m_strLogName = "x.log";
  // Place 1 gives the item's destination, 2 its source and 3 the named folder; 4 and the
  // out-of-range 0 both give m_home.
  const struct {
    int32_t place;
    std::string folder;
  } cases[] = {
      {1, m_dir / "dst"}, {2, m_dir / "src"}, {3, m_dir / "logs"}, {4, m_home}, {0, m_home},
  };
  for (const auto& c : cases) {
    m_item.m_prm.m_nLogPlace = c.place;
    EXPECT_EQ(LogFolder(m_item, m_settings), c.folder) << c.place;
    EXPECT_EQ(LogPath(m_item, m_settings), c.folder + "/x.log") << c.place;
  }
}

TEST_F(LogOpenTest, AReverseRunLogsBesideTheItemsOwnDestination) {
  Tree("src", {{"a.txt", "a"}});
  ::mkdir((m_dir / "dst").c_str(), 0755);
  AddItem("dst", "src").m_prm.m_nLogPlace = 1;  // reversed: reads src, writes dst
  ASSERT_EQ(RunJob(true, false, true), 1);
  EXPECT_EQ(ReadFileBytes(m_dir / "dst/a.txt"), "a");
  // The item's destination is src, whatever the direction of the pass.
  EXPECT_EQ(ReadFileBytes(m_dir / "src/osv@log.txt").rfind("--(1/1)", 0), 0u);
}

TEST_F(LogOpenTest, AMissingFolderIsMadeOnYesAndEndsTheJobOnNo) {
  m_item.m_prm.m_strLogDir = m_dir / "new/logs";
  m_host.m_messageAnswers = {EMsgAnswer::kNo};
  EXPECT_THROW(OpenAndWrite(0, false, "x"), CTryErr);
  ASSERT_EQ(m_host.m_messages.size(), 2u);
  EXPECT_EQ(m_host.m_messages[0].text, kFolderQuestion + m_dir / "new/logs");
  EXPECT_EQ(m_host.m_messages[0].icon, EMsgIcon::kQuestion);
  EXPECT_EQ(m_host.m_messages[0].buttons, EMsgButtons::kYesNo);
  EXPECT_EQ(m_host.m_messages[1].text, "作業を中止します");
  EXPECT_EQ(m_host.m_messages[1].buttons, EMsgButtons::kOk);
  // Checks the parent rather than new/logs, so a No must not leave even the upper level behind.
  EXPECT_EQ(PathKind(m_dir / "new"), EPathKind::kNothing);

  // Clearing limits the count below to the second try. No further answer is queued, so the
  // fixture's host replies yes by itself.
  m_host.m_messages.clear();
  OpenAndWrite(0, false, "line");  // answered yes
  EXPECT_EQ(m_host.m_messages.size(), 1u);
  EXPECT_EQ(ReadFileBytes(LogFile()), "line\r\n");
}

TEST_F(LogOpenTest, LoggingOffTouchesNothingAndAsksNothing) {
  m_item.m_prm.m_bLog = 0;
  m_item.m_prm.m_strLogDir = m_dir / "none";
  OpenAndWrite(0, false, "line");
  EXPECT_TRUE(m_host.m_messages.empty());
  EXPECT_EQ(PathKind(m_dir / "none"), EPathKind::kNothing);
  // The path is remembered although nothing was opened, so a following item that names the same
  // log would append to it.
  EXPECT_EQ(m_ctx.m_strLastLogPath, LogFile());  // still the most recent path
}

TEST_F(LogOpenTest, AnOpenThatFailsGoesThroughTheErrorPolicy) {
  ::mkdir(LogFile().c_str(), 0755);  // a folder where the file should be
  // The folder blocks each open while it stands, so the retry fails as well and the same prompt is
  // recorded twice: once before Retry, once before Continue.
  const std::string prompt = "ログファイルを開けられません\n" + LogFile();
  // Ask: retry once, then go on without a log.
  m_host.m_errorAnswers = {EErrorAnswer::kRetry, EErrorAnswer::kContinue};
  OpenAndWrite(0, false, "line");
  EXPECT_EQ(m_host.m_errors, (std::vector<std::string>{prompt, prompt}));
  EXPECT_EQ(PathKind(LogFile()), EPathKind::kFolder);
  // Skip: on without a log, nobody asked; stop: the job ends.
  m_host.m_errors.clear();
  m_item.m_prm.m_nErrorMode = 2;
  OpenAndWrite(0, false, "line");
  m_item.m_prm.m_nErrorMode = 3;
  EXPECT_THROW(OpenAndWrite(0, false, "line"), CTryErr);
  EXPECT_TRUE(m_host.m_errors.empty());
}

TEST_F(LogOpenTest, WhenAPassAppends) {
  // A pass appends in mode 2, on a second pass, or when an item after the first has the same path
  // as the last log. The first row has that path too, but index 0 starts the file afresh; the last
  // row differs from it only in secondPass.
  const struct {
    const char* name;
    int32_t mode;
    int index;
    bool secondPass;
    bool lastIsThis;
    bool appends;
  } cases[] = {
      {"new file, first item", 1, 0, false, true, false},
      {"the same path as the item before", 1, 1, false, true, true},
      {"another path before", 1, 1, false, false, false},
      {"append mode", 2, 0, false, false, true},
      {"second pass of the first item", 1, 0, true, true, true},
  };
  for (const auto& c : cases) {
    WriteFileBytes(LogFile(), "old\r\n");
    m_item.m_prm.m_nLogMode = c.mode;
    // Set again for each row, because the open replaces it with this log's path.
    m_ctx.m_strLastLogPath = c.lastIsThis ? LogFile() : m_dir / "other.log";
    OpenAndWrite(c.index, c.secondPass, "new");
    EXPECT_EQ(ReadFileBytes(LogFile()), c.appends ? "old\r\nnew\r\n" : "new\r\n") << c.name;
    EXPECT_EQ(m_ctx.m_strLastLogPath, LogFile()) << c.name;
  }
}

TEST_F(LogOpenTest, TheLogsToShowAreTrimmedKeyedWithoutCaseAndExisting) {
  ::mkdir((m_dir / "L").c_str(), 0755);
  for (const char* name : {"b.log", "A.log", "a.LOG", "c.log", "d.log"}) WriteFileBytes(m_dir / "L/" + name, "x");
  CCopyDirList list;
  const struct {
    const char* logDir;
    const char* name;
    const char* app;
    int32_t log, open;
  } items[] = {
      {"L", "b.log", " \"/opt/viewer\" ", 1, 1},
      {"L", "A.log", "notepad", 1, 1},
      {"L", "a.LOG", "", 1, 1},    // the same key: its program replaces notepad
      {"L", "c.log", "x", 0, 1},   // not logging
      {"L", "d.log", "x", 1, 0},   // not asking to be shown
      {"L", "e.log", "x", 1, 1},   // never written
  };
  for (const auto& i : items) {
    CCopyDirInfo item;
    item.m_prm.m_nLogPlace = 3;
    item.m_prm.m_strLogDir = m_dir / i.logDir;
    item.m_prm.m_strLogName = i.name;
    item.m_prm.m_strLogApp = i.app;
    item.m_prm.m_bLog = i.log;
    item.m_prm.m_bLogOpen = i.open;
    list.m_items.Add(item);
  }
  // A blank after the folder is cut from the path too.
  list.m_items.GetAt(0).m_prm.m_strLogName = "b.log  ";
  CLogsToOpen logs;
  logs.Collect(list, m_settings);
  logs.Open(m_host);
  // b.log was added first, yet A.log leads because the keys are sorted. Its entry keeps the first
  // spelling, A.log, but has the empty program of a.LOG. The viewer loses its outer blanks and
  // keeps its quotes.
  EXPECT_EQ(m_host.m_openedLogs, (std::vector<std::string>{"|" + m_dir / "L/A.log", "\"/opt/viewer\"|" + m_dir / "L/b.log"}));
}

TEST_F(LogOpenTest, AViewerGetsTheLogAsItsLastArgument) {
  const std::string marker = m_dir / "viewer-ran";
  const std::string script = m_dir / "viewer";
  // The script writes to its own path plus "-ran", which is the marker. Each argument ends in a
  // bar, so a path split at its blank would show as "/some/log|file.txt|".
  WriteFileBytes(script, "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0-ran\"\n");
  ::chmod(script.c_str(), 0755);
  ASSERT_TRUE(StartLogViewer("\"" + script + "\" -a", "/some/log file.txt"));
  // The viewer runs on its own, so its output is polled for up to 500 times 10 ms, about 5
  // seconds. Waiting for content matters, since the shell creates the file empty before printf
  // fills it.
  for (int i = 0; i < 500 && ReadFileBytes(marker).empty(); ++i) ::usleep(10000);
  EXPECT_EQ(ReadFileBytes(marker), "-a|/some/log file.txt|");
}

}  // namespace
}  // namespace ostrivane
