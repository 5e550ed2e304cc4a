// Fields as a person reads them through ostrivane-cli: the label of the control that
// edits each field, its values with what they mean, the sheet of one field, and show
// with the labels beside the values.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/cli_workspace.h"

namespace ostrivane {
namespace {

using test::CProgramResult;

// Runs the `fields` and `show` commands of ostrivane-cli and compares what they print, in part or
// as a whole, with the expected text. Lines and Columns cut the output at line ends and tabs. The
// fixture's Ok runs a command that has to succeed silently, and FieldTable and Labelled turn its
// output into maps keyed by field name. Tests that use `show` call MakeDocument first, because
// m_doc is what that command reads. Refusals call Cli directly, since Ok counts a nonzero status
// as a failure.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Empty columns are kept: "a\t\tb" gives "a", "" and "b". The result has one column more than the
// line has tabs, so it is never empty and callers may take [0] unchecked.
std::vector<std::string> Columns(const std::string& line) {
  std::vector<std::string> columns;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    columns.push_back(line.substr(start, tab - start));
  }
  // What follows the last tab, or the whole line if it has none.
  columns.push_back(line.substr(start));
  return columns;
}

class CliFields : public testing::Test, protected test::CCliWorkspace {
 protected:
  // Uses EXPECT because ASSERT works only in functions returning void, so after a failure the
  // caller goes on with whatever was printed. The args must not be empty: the failure message
  // reads args[0].
  CProgramResult Ok(const std::vector<std::string>& args) {
    CProgramResult result = Cli(args);
    EXPECT_EQ(result.status, 0) << args[0] << ": " << result.err;
    EXPECT_EQ(result.err, "");
    return result;
  }
  // The lines of `fields` by field name, split into their columns.
  std::map<std::string, std::vector<std::string>> FieldTable() {
    std::map<std::string, std::vector<std::string>> table;
    for (const std::string& line : Lines(Ok({"fields"}).out)) {
      // Section headings start with "[" and are dropped. If a name came twice, its last line would
      // win.
      if (!line.empty() && line[0] != '[') table[Columns(line)[0]] = Columns(line);
    }
    return table;
  }
  // The lines of `show --labels` by the name before "=": value and label.
  std::map<std::string, std::pair<std::string, std::string>> Labelled() {
    std::map<std::string, std::pair<std::string, std::string>> lines;
    for (const std::string& line : Lines(Ok({"show", m_doc, "--labels"}).out)) {
      if (line.empty() || line[0] == '[') continue;
      // The first "=" ends the name, so a value may hold further ones. The first tab ends the
      // value.
      const size_t equals = line.find('='), tab = line.find('\t');
      EXPECT_NE(tab, std::string::npos) << line;
      // For "m_nDateMode=3" and a tab, equals is 11 and tab is 13, so the value has 13 - 11 - 1 =
      // 1 character. Without a tab the check above has failed but the test goes on: tab + 1 wraps
      // to 0 and the whole line becomes the label.
      lines[line.substr(0, equals)] = {line.substr(equals + 1, tab - equals - 1), line.substr(tab + 1)};
    }
    return lines;
  }
};

struct CColumnsCase {
  const char* name;
  const char* label;   // the fifth column
  const char* values;  // the sixth
};

TEST_F(CliFields, EveryFieldShowsTheLabelOfItsControlAndWhatItsValuesMean) {
  // Covers the different forms of the sixth column: numbered choices, bits in hex with the state
  // they stand for, a 0/1 box, a range, a date pattern, a folder and free text.
  const CColumnsCase cases[] = {
      {"m_nOverwriteMode",
       "そのまま上書きする / 上書きする前にゴミ箱へ移動させる / 上書きする前に指定のフォルダへ移動させる "
       "（スピードは遅くなります）",
       "1 \"そのまま上書きする\", 2 \"上書きする前にゴミ箱へ移動させる\", 3 \"上書きする前に指定のフォルダへ移動させる "
       "（スピードは遅くなります）\""},
      // The buttons in the page's order, whatever their values.
      {"m_nDateMode", "比較方法（ファイル日付の比較）",
       "1 \"日付の新しいファイのみコピー\", 2 \"日付の古いファイのみコピー\", "
       "3 \"新しい、古いに関係なく日付が違えばコピーする\", 0 \"比較はしない、無条件でコピーする\""},
      {"m_nLogPlace", "コピー元に作成する / コピー先に作成する / このソフトがあるフォルダ / 指定のフォルダに作成する",
       "2 \"コピー元に作成する\", 1 \"コピー先に作成する\", 4 \"このソフトがあるフォルダ\", 3 \"指定のフォルダに作成する\""},
      {"m_bSpeaker", "内蔵スピーカ / WAV ファイルの再生", "1 \"内蔵スピーカ\", 0 \"WAV ファイルの再生\""},
      {"m_nDelSkipAttr", "不可視ファイルも削除する / システムファイルも削除する",
       "0x4 \"不可視ファイルも削除する\" unticked, 0x8 \"システムファイルも削除する\" unticked"},
      {"m_bSubFolders", "サブフォルダもコピー", "0 unticked, 1 ticked"},
      {"m_nDiffCount", "世代数", "1 to 999"},
      {"m_dtOld", "指定日付以内の古いファイルはコピーしない", "YYYY/MM/DD HH:MM:SS"},
      {"m_strSrcDir", "コピー元", "a folder"},
      {"m_strIgnoreMask", "無視するファイル", "any text"},
      // A label of two lines is one line of the table.
      {"m_bPackAll", "全ての設定（コピー一覧）をまとめて１つにする 圧縮ﾌｧｲﾙは（コピー一覧）の１つめのｺﾋﾟｰ先に作成されます",
       "0 unticked, 1 ticked"},
  };
  auto table = FieldTable();
  for (const CColumnsCase& c : cases) {
    // Has to come before table[c.name], which would insert an empty entry for a missing name. The
    // size check then guards the indexes 4 and 5.
    ASSERT_EQ(table.count(c.name), 1u) << c.name;
    const std::vector<std::string>& columns = table[c.name];
    ASSERT_EQ(columns.size(), 6u) << c.name;
    EXPECT_EQ(columns[4], c.label) << c.name;
    EXPECT_EQ(columns[5], c.values) << c.name;
  }
  // The first four columns stay as scripts read them.
  EXPECT_EQ(std::vector<std::string>(table["m_nDateMode"].begin(), table["m_nDateMode"].begin() + 4),
            (std::vector<std::string>{"m_nDateMode", "integer", "1", "0, 1, 2 or 3"}));
  // Every field is edited somewhere and named by its page.
  for (const auto& [name, columns] : table) {
    ASSERT_EQ(columns.size(), 6u) << name;
    EXPECT_NE(columns[4], "") << name;
    // The text `show --labels` prints for m_dtLastRun. No field in this table may carry it.
    EXPECT_NE(columns[4], "(no control)") << name;
    EXPECT_NE(columns[5], "") << name;
  }
}

TEST_F(CliFields, FieldsNamePrintsTheWholeSheetOfOneField) {
  // Compared as a whole, so the order of the entries, the padding and the last line end all count.
  // Further values are indented by 13 spaces, the width of "values:" with its padding.
  EXPECT_EQ(Ok({"fields", "m_nErrorMode"}).out,
            "name:        m_nErrorMode\n"
            "section:     item\n"
            "type:        integer\n"
            "default:     1\n"
            "page:        エラー\n"
            "control:     radio buttons\n"
            "label:       エラー発生時にはメッセージを出す / エラー発生時には自動でスキップ、次へ進む / "
            "エラー発生時にはその時点で終了する\n"
            "values:      1 \"エラー発生時にはメッセージを出す\"\n"
            "             2 \"エラー発生時には自動でスキップ、次へ進む\"\n"
            "             3 \"エラー発生時にはその時点で終了する\"\n"
            "description: What a failure does: 1 ask, 2 skip the file and go on, 3 stop the run.\n");
  // A label of two lines keeps them; a list field is in the list section.
  const std::string packAll = Ok({"fields", "m_bPackAll"}).out;
  // The table joins the two lines with a space; the sheet breaks them and indents the second under
  // the first.
  EXPECT_NE(packAll.find("label:       全ての設定（コピー一覧）をまとめて１つにする\n"
                         "             圧縮ﾌｧｲﾙは（コピー一覧）の１つめのｺﾋﾟｰ先に作成されます\n"),
            std::string::npos)
      << packAll;
  const std::string netTo = Ok({"fields", "m_strNetTo"}).out;
  EXPECT_NE(netTo.find("section:     list\n"), std::string::npos) << netTo;
  EXPECT_NE(netTo.find("default:     送信先を入力してください\n"), std::string::npos) << netTo;
  EXPECT_NE(netTo.find("page:        ぷらすα設定\n"), std::string::npos) << netTo;
}

TEST_F(CliFields, EveryNameListedHasASheetWithAPageAndADescription) {
  const std::vector<std::string> names = Lines(Ok({"fields", "--names"}).out);
  std::vector<std::string> tableNames;
  for (const std::string& line : Lines(Ok({"fields"}).out)) {
    if (!line.empty() && line[0] != '[') tableNames.push_back(Columns(line)[0]);
  }
  // Vectors compare element by element, so --names has to print the names in the table's order
  // too.
  EXPECT_EQ(names, tableNames);
  const size_t listCount = Lines(Ok({"fields", "--names=list"}).out).size();
  EXPECT_EQ(listCount, 6u);
  // Checks that the two sections together account for the full number of names.
  EXPECT_EQ(Lines(Ok({"fields", "--names=item"}).out).size() + listCount, names.size());
  for (const std::string& name : names) {
    const std::vector<std::string> sheet = Lines(Ok({"fields", name}).out);
    // A sheet has nine entries, from name to description, and label and values may take more than
    // one line each. Nine lines is thus the least, and it makes sheet[4] the page and keeps back()
    // valid.
    ASSERT_GE(sheet.size(), 9u) << name;
    EXPECT_EQ(sheet[0], "name:        " + name);
    EXPECT_NE(sheet[4], "page:        none") << name;
    // The prefix is 13 bytes, so the line needs at least 24: a description of 11 bytes or more.
    EXPECT_GT(sheet.back().size(), std::string("description: ").size() + 10) << name;
  }
}

TEST_F(CliFields, UnknownFieldsAndExtraArgumentsAreRefused) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"fields", "m_bNoSuch"}, "ostrivane-cli: fields: unknown field 'm_bNoSuch' (ostrivane-cli fields lists them)\n"},
      {{"fields", "m_strSrcDir=1"}, "ostrivane-cli: fields: unknown field 'm_strSrcDir=1'"},
      {{"fields", "m_bDelDst", "m_bDelSrc"}, "ostrivane-cli: fields: unexpected argument 'm_bDelSrc'"},
      {{"fields", "--names=all"}, "ostrivane-cli: fields: unknown option '--names=all'"},
      {{"show", m_doc, "--label"}, "ostrivane-cli: show: unknown option '--label'"},
  };
  // Gives the `show` case a real document, so that its option is the only thing to refuse.
  MakeDocument(m_src, m_dst, {});
  for (const Case& c : cases) {
    const CProgramResult result = Cli(c.args);
    EXPECT_EQ(result.status, 2) << c.args[1];
    EXPECT_EQ(result.out, "");
    // rfind from position 0 can match only at the start, so this tests a prefix and messages may
    // leave out their endings.
    EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << result.err;
  }
}

TEST_F(CliFields, ShowLabelsPutsTheLabelOrTheChosenButtonBesideEachValue) {
  // 12 is 0x4 + 0x8, and in this field a set bit stands for an unticked box. 0x4002 is given in
  // hex but printed in decimal, 16384 + 2 = 16386.
  MakeDocument(m_src, m_dst,
               {"m_nOverwriteMode=2", "m_nDateMode=3", "m_nDelSkipAttr=12", "m_nSetAttr=0x4002", "m_bSubFolders=0"});
  // A choice shows only its chosen button, as for m_nOverwriteMode, or the group's caption and
  // then the button, as for m_nDateMode. Fields not set above, such as m_nLogPlace, are expected
  // with the value the document has without them.
  const std::map<std::string, std::pair<std::string, std::string>> expected = {
      {"m_dtLastRun", {"----/--/-- --:--:--", "(no control)"}},
      {"m_strSrcDir", {m_src, "コピー元"}},
      {"m_nOverwriteMode", {"2", "上書きする前にゴミ箱へ移動させる"}},
      {"m_nDateMode", {"3", "比較方法（ファイル日付の比較）: 新しい、古いに関係なく日付が違えばコピーする"}},
      {"m_nDelSkipAttr", {"12", "不可視ファイルも削除する unticked, システムファイルも削除する unticked"}},
      {"m_nCopySkipAttr", {"0", "ファイル属性"}},
      {"m_nSetAttr", {"16386", "読み取り専用 ticked, アーカイブ grey"}},
      {"m_bSubFolders", {"0", "サブフォルダもコピー"}},
      {"m_bSpeaker", {"1", "内蔵スピーカ"}},
      {"m_nLogPlace", {"4", "このソフトがあるフォルダ"}},
      {"m_pgin", {"0", "先頭から順に動作します（チェックされているもののみ動作します）"}},
  };
  const auto labelled = Labelled();
  for (const auto& [name, valueAndLabel] : expected) {
    ASSERT_EQ(labelled.count(name), 1u) << name;
    EXPECT_EQ(labelled.at(name), valueAndLabel) << name;
  }
  // Without --labels the same lines without what follows the tab.
  std::string withoutLabels;
  // Headings and blank lines have no tab: find gives npos and substr keeps them whole. Lines took
  // the line ends off, so each is put back.
  for (std::string line : Lines(Ok({"show", m_doc, "--labels"}).out)) {
    withoutLabels += line.substr(0, line.find('\t')) + "\n";
  }
  EXPECT_EQ(Ok({"show", m_doc}).out, withoutLabels);
}

}  // namespace
}  // namespace ostrivane
