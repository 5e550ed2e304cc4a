#include "cli/terminal_host.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/fake_clock.h"

namespace ostrivane::cli {
namespace {

// A terminal host whose standard input is a terminal fed from a script, and whose
// standard error is not (no progress line, no bell), so the questions are all text.
struct CScriptedTerminal {
  explicit CScriptedTerminal(const std::string& typed, CTerminalOptions options = {}) : in(typed) {
    options.quiet = true;
    CTerminalIo io{out, err, in};
    io.inIsTerminal = true;
    host = std::make_unique<CTerminalHost>(options, io, clock);
  }
  std::ostringstream out, err;
  std::istringstream in;
  test::CFakeClock clock;
  std::unique_ptr<CTerminalHost> host;
};

COverwriteQuestion Overwrite(int32_t mode) {
  COverwriteQuestion q;
  q.srcFolder = "/src/sub";
  q.srcName = "a.txt";
  q.srcTime = CDateTime::FromParts(2004, 5, 6, 7, 8, 9);
  q.srcSize = 12;
  q.dstFolder = "/dst/sub";
  q.dstName = "a.txt";
  q.dstTime.SetInvalid();
  q.dstSize = 3;
  q.mode = mode;
  return q;
}

TEST(TerminalHost, TheOverwriteQuestionShowsTheDialogsTextsAndKeepsTheChosenAnswer) {
  const struct {
    int32_t mode;
    const char* typed;
    const char* modeText;
    const char* yesRadio;
    bool yes;
    ERemember remember;
  } cases[] = {
      {0, "y\n", "\n上書きします\nよろしいですか。", "上書きする", true, ERemember::kNot},
      {0, "x\nn\n", "\n上書きします\nよろしいですか。", "上書きする", false, ERemember::kNot},
      {1, "a\n", "コピー先ファイルを\nゴミ箱へ移動します\nよろしいですか。", "ゴミ箱へ", true, ERemember::kRun},
      {2, "s\n", "コピー先ファイルを\n別フォルダへ移動します\nよろしいですか。", "別フォルダへ", false, ERemember::kRun},
      {0, "i\n", "\n上書きします\nよろしいですか。", "上書きする", true, ERemember::kItem},
      {0, "o\n", "\n上書きします\nよろしいですか。", "上書きする", false, ERemember::kItem},
      {0, "", "\n上書きします\nよろしいですか。", "上書きする", false, ERemember::kNot},  // input closed
  };
  for (const auto& c : cases) {
    CScriptedTerminal t(c.typed);
    const CConfirmAnswer answer = t.host->AskOverwrite(Overwrite(c.mode));
    EXPECT_EQ(answer.yes, c.yes) << c.typed;
    EXPECT_EQ(answer.remember, c.remember) << c.typed;
    const std::string shown = t.err.str();
    EXPECT_NE(shown.find("ファイル：a.txt"), std::string::npos) << shown;
    EXPECT_NE(shown.find("コピー元：/src/sub"), std::string::npos);
    EXPECT_NE(shown.find("2004/05/06 07:08:09 (12 Byte)"), std::string::npos);
    EXPECT_NE(shown.find("----/--/-- --:--:-- (3 Byte)"), std::string::npos);
    // Each line of the question is indented under the first.
    std::string modeText = c.modeText;
    for (size_t at = 0; (at = modeText.find('\n', at)) != std::string::npos; at += 3) modeText.insert(at + 1, "  ");
    EXPECT_NE(shown.find(modeText), std::string::npos) << shown;
    EXPECT_NE(shown.find("以降このﾒｯｾｰｼﾞを出さない、下記内容で動作させる"), std::string::npos);
    EXPECT_NE(shown.find(std::string(c.yesRadio) + " (a)  上書きしない (s)  （コピー一覧）で設定した全てについても同じ動作"),
              std::string::npos)
        << shown;
  }
}

TEST(TerminalHost, TheDeleteQuestionTellsFilesFromFolders) {
  for (bool isFile : {true, false}) {
    CScriptedTerminal t("y\n");
    CDeleteQuestion q;
    q.reason = "コピー先にのみ存在するファイルです";
    q.folder = "/dst/./";
    q.name = isFile ? "old.txt" : "old/";
    q.time = CDateTime::FromParts(2004, 3, 5, 6, 7, 8);
    q.isFile = isFile;
    EXPECT_TRUE(t.host->AskDelete(q).yes);
    const std::string shown = t.err.str();
    EXPECT_NE(shown.find("コピー先にのみ存在するファイルです"), std::string::npos);
    EXPECT_NE(shown.find(std::string("ファイル：") + q.name), std::string::npos);
    EXPECT_NE(shown.find("ファイル日付：2004/03/05 06:07:08"), std::string::npos);
    EXPECT_NE(shown.find(isFile ? "ファイルを削除します" : "フォルダを削除します"), std::string::npos);
    EXPECT_NE(shown.find("削除する (a)  削除しない (s)"), std::string::npos);
  }
}

TEST(TerminalHost, TheErrorQuestionOffersTheThreeButtons) {
  const struct {
    const char* typed;
    EErrorAnswer answer;
  } cases[] = {{"s\n", EErrorAnswer::kStop}, {"r\n", EErrorAnswer::kRetry}, {"c\n", EErrorAnswer::kContinue}, {"", EErrorAnswer::kStop}};
  for (const auto& c : cases) {
    CScriptedTerminal t(c.typed);
    EXPECT_EQ(t.host->AskError("コピーに失敗\n/src/a\nreason"), c.answer) << c.typed;
    const std::string shown = t.err.str();
    EXPECT_NE(shown.find("エラーが発生しました。\n  コピーに失敗"), std::string::npos) << shown;
    EXPECT_NE(shown.find("処理を中断する (s), もう一度実行する (r), 処理を続行（次へ進む） (c)"), std::string::npos);
  }
}

TEST(TerminalHost, WithoutATerminalTheOptionsAnswer) {
  for (bool yes : {true, false}) {
    CTerminalOptions options;
    options.yes = yes;
    options.onError = EErrorAnswer::kStop;
    CScriptedTerminal t("", options);
    CTerminalIo io{t.out, t.err, t.in};  // not a terminal
    CTerminalHost host(options, io, t.clock);
    const CConfirmAnswer answer = host.AskOverwrite(Overwrite(0));
    EXPECT_EQ(answer.yes, yes);
    EXPECT_EQ(answer.remember, ERemember::kRun);
    EXPECT_EQ(host.AskError("x"), EErrorAnswer::kStop);
    EXPECT_EQ(host.ShowMessage("作成しますか", EMsgIcon::kQuestion, EMsgButtons::kYesNo),
              yes ? EMsgAnswer::kYes : EMsgAnswer::kNo);
  }
}

TEST(TerminalHost, TheSummaryPrintsTheTotalsAndTheFailuresWithTheirLabels) {
  CScriptedTerminal t("");
  t.host->ShowSummary(CCopyCount{1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(t.out.str(),
            "作成したフォルダ数：1\nコピーしたファイル数：2\nうち上書きしたファイル数：3\n"
            "削除したフォルダ数：5\n削除したファイル数：4\n"
            "失敗したファイル・フォルダ数：6\nスキップした特殊ファイル数：7\n");
}

TEST(TerminalHost, CompletionActionsGoToTheTerminalUnlessQuiet) {
  for (bool quiet : {false, true}) {
    std::ostringstream out, err;
    std::istringstream in;
    test::CFakeClock clock;
    CTerminalOptions options;
    options.quiet = quiet;
    CTerminalHost host(options, CTerminalIo{out, err, in}, clock);
    EXPECT_EQ(host.CompletionOutput() == nullptr, quiet);
  }
}

TEST(TerminalHost, TheProgressLineShowsTheItemThePhaseTheUnitsAndTheFolder) {
  std::ostringstream out, err;
  std::istringstream in;
  test::CFakeClock clock;
  CTerminalIo io{out, err, in};
  io.errIsTerminal = true;
  CTerminalHost host(CTerminalOptions(), io, clock);
  CProgressInfo count;
  count.count = "( 1 / 2 )";
  host.Report(count);
  ReportBar(host, EProgressKind::kStartItemBar, kItemBarPositions, 40);
  ReportTexts(host, "【 ファイルの比較とコピー 】", "sub/", "a.txt");
  ReportBar(host, EProgressKind::kAdvanceItemBar, -1, -1, 3);
  const std::string shown = err.str();
  const std::string last = shown.substr(shown.rfind('\r'));
  EXPECT_EQ(last, "\r( 1 / 2 ) 【 ファイルの比較とコピー 】 3/40  sub/\x1b[K");
  // A new side clears the phase and the folder; an item of unknown size counts units.
  CProgressInfo side;
  side.source = "/src2";
  host.Report(side);
  ReportBar(host, EProgressKind::kStartItemBar, 1, 1);
  ReportBar(host, EProgressKind::kAdvanceItemBar, -1, -1, 2);
  EXPECT_EQ(err.str().substr(err.str().rfind('\r')), "\r( 1 / 2 ) 2  \x1b[K");
  host.EndProgress();
  EXPECT_EQ(err.str().substr(err.str().rfind('\r')), "\r\x1b[K");
}

}  // namespace
}  // namespace ostrivane::cli
