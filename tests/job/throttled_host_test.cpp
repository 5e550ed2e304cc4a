// The progress throttle in front of a host: how many reports reach the display, which
// texts they carry, that bars stay in order and that nothing held back is lost.
#include "job/throttled_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_format.h"
#include "support/fake_clock.h"
#include "support/recording_host.h"

namespace ostrivane {
namespace {

using test::CFakeClock;
using test::CRecordingHost;

// 10 a second: one report each 100 ms.
class ThrottledHostTest : public ::testing::Test {
 protected:
  void Folder(const char* folder) { ReportTexts(m_throttle, nullptr, folder, nullptr); }
  void File(const char* file) { ReportTexts(m_throttle, nullptr, nullptr, file); }
  void Advance(int32_t units) { ReportBar(m_throttle, EProgressKind::kAdvanceItemBar, -1, -1, units); }
  // Each report that reached the display as one text: its texts as "name=value", then
  // its bar.
  std::vector<std::string> Seen() const {
    std::vector<std::string> seen;
    for (const auto& p : m_host.m_progress) {
      std::string line;
      const std::pair<const char*, const std::string*> texts[] = {{"count", &p.count},   {"source", &p.source},
                                                                  {"dst", &p.destination}, {"status", &p.status},
                                                                  {"folder", &p.folder}, {"file", &p.file}};
      for (const auto& [name, text] : texts) {
        if (*text != "\x01") line += StrPrintf("%s=%s ", name, text->c_str());
      }
      if (p.kind != EProgressKind::kTexts) line += StrPrintf("kind%d:%d", static_cast<int>(p.kind), p.increment);
      seen.push_back(line);
    }
    return seen;
  }

  CFakeClock m_clock;
  CRecordingHost m_host;
  CThrottledHost m_throttle{m_host, m_clock, 10};
};

TEST_F(ThrottledHostTest, TextsAndAdvancesAreHeldBackAndCoalescedWithinTheInterval) {
  Folder("./");  // the first report goes out at once
  for (int i = 0; i < 50; ++i) {
    File(StrPrintf("f%d.txt", i).c_str());
    Advance(1);
    m_clock.Advance(1);
  }
  EXPECT_EQ(Seen(), (std::vector<std::string>{"folder=./ "}));
  m_clock.Advance(60);  // 110 ms after the first
  File("last.txt");
  Advance(1);
  EXPECT_EQ(Seen(), (std::vector<std::string>{"folder=./ ", "file=last.txt kind2:50"}));
  // Nothing held back is lost: the units of later advances arrive with the flush.
  Advance(3);
  m_throttle.Flush();
  EXPECT_EQ(Seen().back(), "kind2:4");
  int32_t units = 0;
  for (const auto& p : m_host.m_progress) units += p.kind == EProgressKind::kAdvanceItemBar ? p.increment : 0;
  EXPECT_EQ(units, 54);
}

TEST_F(ThrottledHostTest, ATextClearsWhatItClearsOnTheDisplayAndShownTextsAreNotResent) {
  ReportTexts(m_throttle, "【 ファイルの比較とコピー 】", "a/", "x.txt");
  // Held: a folder's file, then the next folder, which clears the file on the display.
  File("y.txt");
  Folder("b/");
  m_clock.Advance(100);
  // The same status again: the display shows it already.
  ReportTexts(m_throttle, "【 ファイルの比較とコピー 】", nullptr, nullptr);
  // A new source clears status, folder and file: a folder equal to the one shown before
  // must be sent again after it.
  CProgressInfo side;
  side.source = "/src2";
  m_clock.Advance(100);
  m_throttle.Report(side);
  m_clock.Advance(100);
  ReportTexts(m_throttle, nullptr, "b/", nullptr);
  // After a reset the display forgets what it showed.
  m_throttle.ResetTexts();
  m_clock.Advance(100);
  ReportTexts(m_throttle, nullptr, "b/", nullptr);
  EXPECT_EQ(Seen(), (std::vector<std::string>{"status=【 ファイルの比較とコピー 】 folder=a/ file=x.txt ",
                                              "folder=b/ ", "source=/src2 ", "folder=b/ ", "folder=b/ "}));
  EXPECT_EQ(m_host.m_resets, 1);
}

TEST_F(ThrottledHostTest, BarsPassAtOnceAfterWhatWasHeldBack) {
  Folder("./");
  File("a.txt");
  Advance(2);
  ReportBar(m_throttle, EProgressKind::kStepListBar);
  ReportBar(m_throttle, EProgressKind::kStartItemBar, kItemBarPositions, 7);
  EXPECT_EQ(Seen(), (std::vector<std::string>{"folder=./ ", "file=a.txt kind2:2", "kind4:0", "kind1:0"}));
  EXPECT_EQ(m_host.m_progress.back().steps, kItemBarPositions);
  EXPECT_EQ(m_host.m_progress.back().total, 7);
}

TEST_F(ThrottledHostTest, EveryOtherCallPassesAfterTheHeldProgress) {
  Folder("./");
  File("a.txt");
  m_host.m_errorAnswers = {EErrorAnswer::kRetry};
  EXPECT_EQ(m_throttle.AskError("コピーに失敗"), EErrorAnswer::kRetry);
  EXPECT_EQ(Seen(), (std::vector<std::string>{"folder=./ ", "file=a.txt "}));
  File("b.txt");
  m_throttle.ShowSummary(CCopyCount{1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(Seen().back(), "file=b.txt ");
  ASSERT_EQ(m_host.m_summaries.size(), 1u);
  EXPECT_EQ(m_host.m_summaries[0].m_nSkipped, 7);
  EXPECT_EQ(m_host.m_errors, (std::vector<std::string>{"コピーに失敗"}));
  EXPECT_EQ(m_throttle.CompletionOutput(), nullptr);
  File("c.txt");
  m_throttle.Note(ERunNote::kFailure, "※ コピーに失敗:c.txt");
  EXPECT_EQ(Seen().back(), "file=c.txt ");
  EXPECT_EQ(m_host.m_failureNotes, (std::vector<std::string>{"※ コピーに失敗:c.txt"}));
}

// The bytes of the files done are summed like the units; of the reports within a file
// only the latest passes, after the advance it follows, and none once the file is done
// or the next began.
TEST_F(ThrottledHostTest, BytesAreSummedAndOnlyTheLatestReportWithinAFilePasses) {
  Folder("./");
  ReportBar(m_throttle, EProgressKind::kAdvanceItemBar, -1, -1, 1, 0);
  File("small.txt");
  ReportBar(m_throttle, EProgressKind::kAdvanceItemBar, -1, -1, 0, 100);
  ReportBar(m_throttle, EProgressKind::kAdvanceItemBar, -1, -1, 1, 5000);
  File("big.img");
  ReportFileProgress(m_throttle, 1000, 5000);
  ReportFileProgress(m_throttle, 2000, 5000);
  m_clock.Advance(100);
  ReportFileProgress(m_throttle, 3000, 5000);
  ASSERT_EQ(Seen(), (std::vector<std::string>{"folder=./ ", "file=big.img kind2:2", "kind5:0"}));
  EXPECT_EQ(m_host.m_progress[1].bytes, 5100);
  EXPECT_EQ(m_host.m_progress[2].bytes, 3000);
  EXPECT_EQ(m_host.m_progress[2].fileSize, 5000);

  ReportFileProgress(m_throttle, 4000, 5000);
  ReportBar(m_throttle, EProgressKind::kAdvanceItemBar, -1, -1, 1, 10);
  File("next.txt");
  m_throttle.Flush();
  EXPECT_EQ(Seen().back(), "file=next.txt kind2:1");
  EXPECT_EQ(m_host.m_progress.back().bytes, 10);
  EXPECT_EQ(m_host.m_progress.size(), 4u);
}

}  // namespace
}  // namespace ostrivane
