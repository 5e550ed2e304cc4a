/*
 * Runs CTerminalHost against string streams and a fake clock and checks what it prints, what it
 * answers and what it records. Questions, messages and the progress line are read back from the
 * error stream, the final totals from the output stream. CScriptedTerminal stands for a user at
 * the keyboard, with the typed lines given up front; the tests of a run without a terminal build
 * the host themselves and leave its input empty. Answers then come from the options, and the
 * refusals and failures are read from Record().
 */
#include "cli/terminal_host.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/fake_clock.h"

namespace ostrivane::cli {
namespace {

// A terminal host whose standard input is a terminal fed from a script, and whose
// standard error is not (no progress line, no bell), so the questions are all text.
struct CScriptedTerminal {
  // quiet is forced on whatever the caller passes, yet the questions still appear. host is
  // declared after the streams and the clock it is built with, so it is destroyed before them.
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

// The two sides differ in time and size so that the test can tell their lines apart; the invalid
// target time is there to be printed as dashes.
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
    // The mode picks the wording. y and n answer this one question, a and s the rest of the run, i
    // and o the rest of the item. "x" is no answer, so the next line is read; input that ends
    // before an answer counts as a no that is not remembered.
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
    // at stands on the line end, so + 3 steps over it and the two blanks just put in; the search
    // then goes on in the text behind them.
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
    // isFile and the form of the name change together: a folder comes as "old/" and is shown with
    // its slash.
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
  // When the input ends without an answer, the result is kStop, as nobody is left to choose.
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

// Without a terminal the options answer: --yes and --no the confirmations only (a no
// one by one, so that it can be counted and an item without confirmations still does
// its work), --create-missing the question whether to create a missing folder,
// --on-error the error question. Each kind of confirmation is shown once.
TEST(TerminalHost, WithoutATerminalTheOptionsAnswer) {
  const struct {
    bool yes, createMissing;
    EErrorAnswer onError;
  } cases[] = {{false, false, EErrorAnswer::kContinue},
               {true, false, EErrorAnswer::kStop},
               {false, true, EErrorAnswer::kStop},
               {true, true, EErrorAnswer::kContinue}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "yes " << c.yes << ", create " << c.createMissing);
    std::ostringstream out, err;
    std::istringstream in;
    test::CFakeClock clock;
    CTerminalHost host(CTerminalOptions{.yes = c.yes, .createMissing = c.createMissing, .onError = c.onError},
                       CTerminalIo{out, err, in}, clock);
    // The loop asks again even after a kRun answer, to show that the host itself answers the same
    // way each time.
    for (int i = 0; i < 3; ++i) {
      const CConfirmAnswer answer = host.AskOverwrite(Overwrite(0));
      EXPECT_EQ(answer.yes, c.yes);
      EXPECT_EQ(answer.remember, c.yes ? ERemember::kRun : ERemember::kNot);
    }
    EXPECT_EQ(host.AskDelete(CDeleteQuestion{.name = "old.txt"}).yes, c.yes);
    EXPECT_EQ(host.Record().overwritesDeclined, c.yes ? 0 : 3);
    EXPECT_EQ(host.Record().deletesDeclined, c.yes ? 0 : 1);
    EXPECT_EQ(host.AskError("x"), c.onError);
    EXPECT_EQ(host.ShowMessage("作成しますか", EMsgIcon::kQuestion, EMsgButtons::kYesNo),
              c.createMissing ? EMsgAnswer::kYes : EMsgAnswer::kNo);
    const std::string shown = err.str();
    // The search from first + 1 must fail although the question was put three times.
    const size_t first = shown.find("ファイルの上書き");
    EXPECT_NE(first, std::string::npos) << shown;
    EXPECT_EQ(shown.find("ファイルの上書き", first + 1), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.createMissing ? "-> はい (--create-missing)" : "-> いいえ (no --create-missing)"),
              std::string::npos)
        << shown;
  }
}

// The line of every failure is printed until kFailuresShown, and kept; so is the error
// question the options answer. Entries passed over are only kept.
TEST(TerminalHost, FailureLinesArePrintedUpToTheLimitAndAllKept) {
  std::ostringstream out, err;
  std::istringstream in;
  test::CFakeClock clock;
  CTerminalHost host(CTerminalOptions(), CTerminalIo{out, err, in}, clock);
  // Five more than the limit, so that the printed lines stop while the list goes on.
  const size_t count = kFailuresShown + 5;
  for (size_t i = 0; i < count; ++i) {
    // Each round reports the same path twice, as a note and as an error question, and both stop
    // being printed at the same limit.
    host.Note(ERunNote::kFailure, "※ コピーに失敗:/src/f" + std::to_string(i) + "\nreason");
    EXPECT_EQ(host.AskError("コピーに失敗\n/src/f" + std::to_string(i)), EErrorAnswer::kContinue);
  }
  host.Note(ERunNote::kSkippedEntry, "※ 特殊ファイルのため対象外:/src/fifo");
  EXPECT_EQ(host.Record().failures.size(), count);
  EXPECT_EQ(host.Record().failures.back(), "※ コピーに失敗:/src/f" + std::to_string(count - 1) + "\nreason");
  EXPECT_EQ(host.Record().skippedEntries, std::vector<std::string>{"※ 特殊ファイルのため対象外:/src/fifo"});
  const std::string shown = err.str();
  // Numbers start at 0, so kFailuresShown - 1 is the last one printed and kFailuresShown the first
  // left out. The line end closes the number: without it, "/src/f1" would also be found in
  // "/src/f10".
  const std::string last = "/src/f" + std::to_string(kFailuresShown - 1) + "\n";
  EXPECT_NE(shown.find("※ コピーに失敗:" + last + "  reason\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("エラーが発生しました。\n  コピーに失敗\n  " + last), std::string::npos) << shown;
  EXPECT_EQ(shown.find("/src/f" + std::to_string(kFailuresShown) + "\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("特殊ファイル"), std::string::npos);
}

TEST(TerminalHost, TheSummaryPrintsTheTotalsAndTheFailuresWithTheirLabels) {
  CScriptedTerminal t("");
  // Seven different values show a swapped field at once. The order of the output is not that of
  // the fields: the fifth, folders deleted, is printed before the fourth, files deleted.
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

// On a terminal the progress line is redrawn in place, at most as wide as the terminal
// less one column, and taken off before anything else is printed; without one nothing
// is drawn unless --progress asks for it.
TEST(TerminalHost, TheProgressLineIsDrawnInPlaceOnlyWhereItShould) {
  // quiet beats a terminal, and progress beats quiet: the last row has no terminal and quiet set,
  // and still draws.
  const struct {
    bool errIsTerminal, quiet, progress, drawn;
  } cases[] = {{true, false, false, true},
               {false, false, false, false},
               {true, true, false, false},
               {false, false, true, true},
               {false, true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.errIsTerminal << c.quiet << c.progress);
    std::ostringstream out, err;
    std::istringstream in;
    test::CFakeClock clock;
    CTerminalIo io{out, err, in};
    io.errIsTerminal = c.errIsTerminal;
    io.columns = 30;
    CTerminalHost host(CTerminalOptions{.quiet = c.quiet, .progress = c.progress}, io, clock);
    CProgressInfo count;
    count.count = "( 1 / 2 )";
    host.Report(count);
    // The null status leaves that part out of the line, so only the count and the path share the
    // width.
    ReportTexts(host, nullptr, "sub/deep", "a-rather-long-file-name.txt");
    host.ShowMessage("message", EMsgIcon::kInformation, EMsgButtons::kOk);
    const std::string shown = err.str();
    if (!c.drawn) {
      // Equality, not a search: not even an erase sequence may reach an output on which nothing
      // was drawn.
      EXPECT_EQ(shown, "[info] message\n");
      continue;
    }
    // The message must follow an erased line directly. Searching back from taken - 1 skips that
    // erase and finds the one that ends the last drawing; the "\r" before it is where the drawing
    // starts.
    const size_t taken = shown.find("\r\x1b[K[info] message\n");
    ASSERT_NE(taken, std::string::npos) << shown;
    const size_t end = shown.rfind("\x1b[K", taken - 1);
    const size_t start = shown.rfind('\r', end);
    // 30 columns less one leave 29: the count takes 9, the gap 2, the dots 3 and the end of the
    // file name 15.
    EXPECT_EQ(shown.substr(start, end - start), "\r( 1 / 2 )  ...g-file-name.txt");
  }
  // The position is kept for a stop's explanation even when nothing is drawn.
  std::ostringstream out, err;
  std::istringstream in;
  test::CFakeClock clock;
  CTerminalHost host(CTerminalOptions(), CTerminalIo{out, err, in}, clock);
  ReportTexts(host, nullptr, "sub", "a.txt");
  EXPECT_EQ(host.Position().folder, "sub");
  EXPECT_EQ(host.Position().file, "a.txt");
}

}  // namespace
}  // namespace ostrivane::cli
