// ostrivane-cli run on a terminal (a pseudo-terminal of a given width): the progress
// line is drawn in place and never takes more columns than the terminal has, with
// Japanese names counted two columns a character.
#include <gtest/gtest.h>
#include <locale.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "support/cli_workspace.h"
#include "support/tree_builder.h"

namespace ostrivane {
namespace {

using test::CProgramResult;
using test::CTreeRow;

// The columns text takes on a terminal, as wcwidth counts them under UTF-8; -1 when
// it holds something a terminal cannot show on one line.
int DisplayColumns(const std::string& text, locale_t utf8) {
  const locale_t previous = uselocale(utf8);
  mbstate_t state{};
  int columns = 0;
  for (size_t i = 0; i < text.size();) {
    wchar_t c = 0;
    const size_t length = mbrtowc(&c, text.data() + i, text.size() - i, &state);
    const int width = length == 0 || length > text.size() ? -1 : wcwidth(c);
    if (width < 0) {
      columns = -1;
      break;
    }
    columns += width;
    i += length;
  }
  uselocale(previous);
  return columns;
}

// The lines drawn in place: each "\r" up to the "\x1b[K" that ends it, when nothing
// else (a line end) comes between.
std::vector<std::string> DrawnLines(const std::string& output) {
  std::vector<std::string> lines;
  for (size_t at = output.find('\r'); at != std::string::npos; at = output.find('\r', at + 1)) {
    const size_t end = output.find("\x1b[K", at);
    if (end == std::string::npos) break;
    const std::string line = output.substr(at + 1, end - at - 1);
    if (line.find('\n') == std::string::npos && line.find('\r') == std::string::npos) lines.push_back(line);
  }
  return lines;
}

class CliTerminalTest : public ::testing::Test, protected test::CCliWorkspace {};

TEST_F(CliTerminalTest, TheProgressLineFitsTheTerminalWithJapaneseNames) {
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (utf8 == static_cast<locale_t>(nullptr)) GTEST_SKIP() << "no C.UTF-8 locale to count columns with";
  const std::string deep = "日本語のとても長いフォルダの名前/写真と動画をしまっておく場所/二〇二四年の夏の旅行の記録";
  std::vector<CTreeRow> rows;
  for (int i = 0; i < 30; ++i) rows.push_back({deep + "/思い出の写真その" + std::to_string(i) + ".jpg", "x", 1000000000});
  rows.push_back({"ひとつめ/説明.txt", "y", 1000000000});
  test::BuildTree(m_src, rows);
  MakeDocument(m_src, m_dst, {"m_nErrorMode=2", "m_bConfirmOverwrite=0", "m_bConfirmDelete=0"});
  for (const int columns : {40, 120}) {
    SCOPED_TRACE(columns);
    ASSERT_TRUE(RemoveTreeSilently(m_dst));  // each run copies the whole tree
    const CProgramResult run =
        test::RunOnTerminal(test::CliProgramPath(), {"run", m_doc}, {{"OSTRIVANE_HOME", m_home}}, columns);
    EXPECT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> lines = DrawnLines(run.out);
    bool counted = false, japanese = false;
    for (const std::string& line : lines) {
      const int width = DisplayColumns(line, utf8);
      // The last column stays free, so not even a terminal that wraps early wraps it.
      EXPECT_GE(width, 0) << line;
      EXPECT_LT(width, columns) << line;
      counted = counted || line.rfind("( 1 / 1 )", 0) == 0;
      japanese = japanese || line.find("\xE3") != std::string::npos;
    }
    EXPECT_TRUE(counted) << run.out;
    EXPECT_TRUE(japanese) << run.out;
    // The totals follow on a clean line.
    EXPECT_NE(run.out.find("\r\x1b[K作成したフォルダ数：4\r\n"), std::string::npos) << run.out;
  }
  freelocale(utf8);
}

}  // namespace
}  // namespace ostrivane
