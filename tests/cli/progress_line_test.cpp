// The progress line of ostrivane-cli: what it shows of the run's reports, and that it
// fits any width in display columns.
#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/terminal_text.h"

namespace ostrivane::cli {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(TerminalText, ColumnsCountWideCharactersTwiceAndShowWhatCannotBeShownAsAQuestionMark) {
  const struct {
    std::string text, shown;
    size_t columns;
  } cases[] = {
      {"abc", "abc", 3},
      {"日本語のフォルダ", "日本語のフォルダ", 16},
      {"ﾌｧｲﾙ", "ﾌｧｲﾙ", 4},            // half-width katakana
      {"e\xCC\x81", "e\xCC\x81", 1},  // a combining accent takes no column
      {"a\nb\tc\x1b", "a?b?c?", 6},
      {"caf\xE9", "caf?", 4},  // a byte that is no UTF-8
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShowableText(c.text), c.shown) << c.text;
    EXPECT_EQ(TextColumns(ShowableText(c.text)), c.columns) << c.text;
  }
  // The three dots count towards the width: ".../file.txt" is 3 + 9 = 12 columns. At 11, eight
  // columns are left for four wide characters; at 10, seven are left, so three characters fit and
  // the result has only 9 columns. FitRight adds no dots: of 7 columns, three wide characters use
  // 6.
  EXPECT_EQ(FitLeft("sub/日本語/file.txt", 12), ".../file.txt");
  EXPECT_EQ(FitLeft("日本語のフォルダ", 11), "...フォルダ");
  EXPECT_EQ(FitLeft("日本語のフォルダ", 10), "...ォルダ");  // no half of a wide character
  EXPECT_EQ(FitRight("日本語のフォルダ", 7), "日本語");
  EXPECT_EQ(FitRight("abc", 3), "abc");
}

// Feeds one CProgressLine with hand-made reports. Time is m_now alone, so a test moves it forward
// to get a rate or a percentage without waiting.
class ProgressLineTest : public ::testing::Test {
 protected:
  void Take(const CProgressInfo& info) { m_line.Take(info, m_now); }
  // A null text leaves the earlier one standing: a report with only the file "a.txt" after one
  // with the folder "sub" renders as sub/a.txt.
  void Texts(const char* status, const char* folder, const char* file) {
    CProgressInfo info;
    info.status = status;
    info.folder = folder;
    info.file = file;
    Take(info);
  }
  // Opens or advances the item's bar. For an advance, the tests pass -1 as steps and total, which
  // leaves the total as it was, while increment and bytes are added to what is done.
  void Bar(EProgressKind kind, int32_t steps, int32_t total, int32_t increment, int64_t bytes) {
    CProgressInfo info;
    info.kind = kind;
    info.steps = steps;
    info.total = total;
    info.increment = increment;
    info.bytes = bytes;
    Take(info);
  }
  // Both values are about the file now being copied, and copied is the amount so far, not the
  // amount since the last report.
  void FileBytes(int64_t copied, int64_t size) {
    CProgressInfo info;
    info.kind = EProgressKind::kFileProgress;
    info.bytes = copied;
    info.fileSize = size;
    Take(info);
  }
  void StartItem(const char* count) {
    CProgressInfo info;
    info.count = count;
    Take(info);
  }

  CProgressLine m_line;
  uint64_t m_now = 5000;
};

TEST_F(ProgressLineTest, ShowsTheItemThePhaseTheFilesAndBytesTheRateAndTheTimeLeft) {
  StartItem("( 2 / 3 )");
  Bar(EProgressKind::kStartItemBar, kItemBarPositions, 10, 0, 4096);
  Texts("【 ファイルの比較とコピー 】", "sub", nullptr);
  Bar(EProgressKind::kAdvanceItemBar, -1, -1, 5, 2048);
  Texts(nullptr, nullptr, "a.txt");
  // No time has passed since the bar started, so neither a rate nor a time left can be given yet.
  EXPECT_EQ(m_line.Render(200, m_now), "( 2 / 3 ) 【 ファイルの比較とコピー 】 5/10 2.0 KiB/4.0 KiB  sub/a.txt");
  m_now += 2000;  // 2 KiB in two seconds: the other 2 KiB take two more
  EXPECT_EQ(m_line.Render(200, m_now),
            "( 2 / 3 ) 【 ファイルの比較とコピー 】 5/10 2.0 KiB/4.0 KiB 1.0 KiB/s 0:02 left  sub/a.txt");
  EXPECT_EQ(m_line.Position().count, "( 2 / 3 )");
  EXPECT_EQ(m_line.Position().folder, "sub");
  EXPECT_EQ(m_line.Position().file, "a.txt");
}

TEST_F(ProgressLineTest, AnItemOfUnknownSizeShowsWhatIsDone) {
  StartItem("( 1 / 1 )");
  Bar(EProgressKind::kStartItemBar, 1, 1, 0, 0);
  Texts("【 ファイル情報読み込み中 】", "./", "x.bin");
  // An item with a total of 1 and no bytes shows no counts at all, and the folder "./" is left out
  // before the name.
  EXPECT_EQ(m_line.Render(200, m_now), "( 1 / 1 ) 【 ファイル情報読み込み中 】  x.bin");
  Bar(EProgressKind::kAdvanceItemBar, -1, -1, 3, 3 * 1024 * 1024);
  EXPECT_EQ(m_line.Render(200, m_now), "( 1 / 1 ) 【 ファイル情報読み込み中 】 3 3.0 MiB  x.bin");
}

// A file whose copy takes more than a second shows its own percentage, and the bytes
// done count what of it is copied.
TEST_F(ProgressLineTest, ALongCopyShowsItsOwnPercentageAfterASecond) {
  StartItem("( 1 / 1 )");
  Bar(EProgressKind::kStartItemBar, kItemBarPositions, 2, 0, 1000 * 1024 * 1024);
  Texts("【 ファイルの比較とコピー 】", "./", nullptr);
  // The file is counted when its copy begins, with no bytes; its size follows as a separate
  // advance when it is done, and FileBytes fills in between.
  Bar(EProgressKind::kAdvanceItemBar, -1, -1, 1, 0);
  Texts(nullptr, nullptr, "disk.img");
  FileBytes(250 * 1024 * 1024, 1000 * 1024 * 1024);
  m_now += 900;
  std::string line = m_line.Render(200, m_now);
  EXPECT_TRUE(Contains(line, "250.0 MiB/1000.0 MiB")) << line;
  EXPECT_FALSE(Contains(line, "%")) << line;
  // 900 + 200 ms brings the copy to 1.1 s, past the second, and 500 of 1000 MiB gives 50%.
  m_now += 200;
  FileBytes(500 * 1024 * 1024, 1000 * 1024 * 1024);
  line = m_line.Render(200, m_now);
  EXPECT_TRUE(Contains(line, "500.0 MiB/1000.0 MiB")) << line;
  EXPECT_TRUE(Contains(line, "  disk.img 50%")) << line;
  // It is done, and the next file begins.
  Bar(EProgressKind::kAdvanceItemBar, -1, -1, 0, 1000 * 1024 * 1024);
  Bar(EProgressKind::kAdvanceItemBar, -1, -1, 1, 0);
  Texts(nullptr, nullptr, "small.txt");
  line = m_line.Render(200, m_now);
  // The finished file's size replaces its partial count; adding both would show 1500 MiB.
  EXPECT_TRUE(Contains(line, "1000.0 MiB/1000.0 MiB")) << line;
  EXPECT_FALSE(Contains(line, "%")) << line;
}

// However narrow, the line never takes more columns than it is given: parts go, the
// least needed first, and the file keeps its end.
TEST_F(ProgressLineTest, TheLineFitsEveryWidth) {
  StartItem("( 12 / 30 )");
  Bar(EProgressKind::kStartItemBar, kItemBarPositions, 3050, 0, 4LL << 30);
  Texts("【 ファイルの比較とコピー 】", "写真/二〇二四年/旅行の記録", nullptr);
  Bar(EProgressKind::kAdvanceItemBar, -1, -1, 120, 1LL << 30);
  Texts(nullptr, nullptr, "とても長い名前の動画ファイル.mp4");
  FileBytes(1 << 20, 1LL << 30);
  m_now += 3000;
  // Width 0 is in the range, so the line must be able to shrink to nothing.
  for (size_t width = 0; width <= 160; ++width) {
    const std::string line = m_line.Render(width, m_now);
    EXPECT_LE(TextColumns(line), width) << width << ": " << line;
    if (width >= 40) {
      EXPECT_TRUE(Contains(line, ".mp4")) << width << ": " << line;
    }
    if (width >= 12) {
      EXPECT_EQ(line.rfind("( 12 / 30 )", 0), 0u) << width << ": " << line;
    }
  }
  // 1 GiB plus the 1 MiB of the open file still rounds to 1.0 GiB.
  const std::string wide = m_line.Render(160, m_now);
  for (const char* part : {"【 ファイルの比較とコピー 】", "120/3050", "1.0 GiB/4.0 GiB", "/s", "left", "旅行の記録/とても"}) {
    EXPECT_TRUE(Contains(wide, part)) << part << ": " << wide;
  }
}

TEST(ProgressText, SizesAndDurationsAsPeopleReadThem) {
  EXPECT_EQ(ByteSizeText(0), "0 B");
  EXPECT_EQ(ByteSizeText(1023), "1023 B");
  EXPECT_EQ(ByteSizeText(1536), "1.5 KiB");
  EXPECT_EQ(ByteSizeText(20LL << 20), "20.0 MiB");
  EXPECT_EQ(ByteSizeText(1536LL << 30), "1.5 TiB");
  EXPECT_EQ(DurationText(59), "0:59");
  EXPECT_EQ(DurationText(100), "1:40");
  // 3725 s is 3600 + 2 * 60 + 5; minutes get a leading zero only behind hours.
  EXPECT_EQ(DurationText(3725), "1:02:05");
}

}  // namespace
}  // namespace ostrivane::cli
