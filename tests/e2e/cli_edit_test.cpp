// ostrivane-cli's commands for managing copy lists, driven as a user or a script would:
// every field set through `set` must come back through `show`, and a refused command
// must leave the document exactly as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::CProgramResult;
using test::CTempDir;
using test::ReadFileBytes;
using test::RunCliProgram;
using test::WriteFileBytes;

// shown exists because some inputs are accepted in one form and printed in another: 0x0C comes
// back as 12, and 2038/1/19 3:14:08 with its month and hour padded to two digits.
struct CFieldCase {
  const char* name;
  const char* value;  // as given to set
  const char* shown;  // as show prints it; nullptr: the same
};

// Every field of a copy item in the order a document stores it, each with a value that
// is not its default: texts with blanks, Japanese (also half-width katakana) and
// characters that CP932 does not have, so they take the other string form on disk.
const CFieldCase kItemFields[] = {
    {"m_strDstDir", "/backup/my documents/バックアップ", nullptr},
    {"m_strSrcDir", "/home/user/데이터 😀 café", nullptr},
    {"m_strCopyMask", "*.txt, *.文書", nullptr},
    {"m_strNoCopyMask", "~*.tmp, *.bak", nullptr},
    {"m_strIgnoreMask", "ｷｬｯｼｭ/", nullptr},
    {"m_nDateMode", "3", nullptr},
    {"m_bOnlyExist", "1", nullptr},
    {"m_bOnlyNotExist", "1", nullptr},
    {"m_bOthersIgnore", "1", nullptr},
    {"m_bSubOfCopied", "0", nullptr},
    {"m_bSkipTopFiles", "1", nullptr},
    {"m_bSubFolders", "0", nullptr},
    {"m_bEmptyFolders", "0", nullptr},
    {"m_bFlat", "1", nullptr},
    {"m_bFoldersOnly", "1", nullptr},
    {"m_bUpper", "1", nullptr},
    {"m_bSizeDiff", "1", nullptr},
    {"m_bNameDate", "1", nullptr},
    {"m_bNameY", "0", nullptr},
    {"m_bNameM", "0", nullptr},
    {"m_bNameD", "0", nullptr},
    {"m_bNameH", "1", nullptr},
    {"m_bNameMin", "1", nullptr},
    {"m_bNameS", "1", nullptr},
    {"m_bVerify", "1", nullptr},
    {"m_bTwoSec", "0", nullptr},
    {"m_bMove", "1", nullptr},
    {"m_bMoveKeepDirs", "1", nullptr},
    {"m_bPack", "1", nullptr},
    {"m_bPackAll", "1", nullptr},
    {"m_nPackWorkKind", "3", nullptr},
    {"m_strPackWorkDir", "/var/tmp/pack work", nullptr},
    {"m_strPacName", "pac_%Y%m%d_%H 圧縮", nullptr},
    {"m_strPacAllName", "全部 %Y", nullptr},
    {"m_bAskPacName", "0", nullptr},
    {"m_bSkipOld", "1", nullptr},
    {"m_dtOld", "1999/12/31 23:59:59", nullptr},
    {"m_bSkipNew", "1", nullptr},
    {"m_dtNew", "2038/1/19 3:14:08", "2038/01/19 03:14:08"},
    {"m_bSkipSmall", "1", nullptr},
    {"m_nSmallSize", "1000000", nullptr},
    {"m_bSkipLarge", "1", nullptr},
    {"m_nLargeSize", "1", nullptr},
    {"m_bConfirmOverwrite", "0", nullptr},
    {"m_bSafeOverwrite", "0", nullptr},
    {"m_nOverwriteMode", "3", nullptr},
    {"m_strMoveDir", "/old versions/古い", nullptr},
    {"m_bMoveDated", "1", nullptr},
    {"m_bMoveY", "0", nullptr},
    {"m_bMoveM", "0", nullptr},
    {"m_bMoveD", "0", nullptr},
    {"m_bMoveH", "1", nullptr},
    {"m_bMoveMin", "1", nullptr},
    {"m_bMoveS", "1", nullptr},
    {"m_bConfirmDelete", "0", nullptr},
    {"m_bDelDst", "1", nullptr},
    {"m_bDelDstFirst", "1", nullptr},
    {"m_bDelSrc", "1", nullptr},
    {"m_bDelSrcFirst", "1", nullptr},
    {"m_nDelSkipAttr", "0x0C", "12"},
    {"m_nCopySkipAttr", "0X04", "4"},
    {"m_bSetAttr", "1", nullptr},
    {"m_nSetAttr", "0x0204", "516"},
    {"m_bDiff", "1", nullptr},
    {"m_nDiffCount", "12", nullptr},
    {"m_nDiffWorkKind", "2", nullptr},
    {"m_strDiffWorkDir", "/tmp/世代 work", nullptr},
    {"m_nErrorMode", "3", nullptr},
    {"m_bLog", "0", nullptr},
    {"m_nLogPlace", "3", nullptr},
    {"m_strLogDir", "/var/log/ostrivane ログ", nullptr},
    {"m_bLogOpen", "0", nullptr},
    {"m_strLogApp", "gedit --new-window --opt=1", nullptr},
    {"m_strLogName", "結果 log.txt", nullptr},
    {"m_nLogMode", "2", nullptr},
};

// The line feed inside m_strNetMsg is printed as the four characters \x0A, which keeps a field on
// one output line and lets Lines split the output.
const CFieldCase kListFields[] = {
    {"m_bSound", "1", nullptr},
    {"m_bSpeaker", "0", nullptr},
    {"m_strWavFile", "/usr/share/sounds/終了 chime.wav", nullptr},
    {"m_bNetSend", "1", nullptr},
    {"m_strNetTo", "server 한국", nullptr},
    {"m_strNetMsg", "完了\n😀 done", "完了\\x0A😀 done"},
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of an output by section ("[list]", "[item 1]", ...).
std::map<std::string, std::vector<std::string>> Sections(const std::string& output) {
  std::map<std::string, std::vector<std::string>> sections;
  std::string current;
  for (const std::string& line : Lines(output)) {
    // A field line starts with its name, so an index such as m_pgin[1] further along is not taken
    // for a heading.
    if (!line.empty() && line[0] == '[') {
      current = line;
      // Indexing alone creates the entry, so a section without lines still appears. Lines ahead of
      // the first heading would land under the empty key.
      sections[current];
    } else {
      sections[current].push_back(line);
    }
  }
  return sections;
}

// name -> default (the third column), from the `fields` lines of one section.
std::map<std::string, std::string> Defaults(const std::vector<std::string>& fieldLines) {
  std::map<std::string, std::string> defaults;
  for (const std::string& line : fieldLines) {
    const size_t tab1 = line.find('\t');
    const size_t tab2 = line.find('\t', tab1 + 1);
    const size_t tab3 = line.find('\t', tab2 + 1);
    // With no third tab, tab3 is npos and the length becomes so large that substr runs to the end
    // of the line.
    defaults[line.substr(0, tab1)] = line.substr(tab2 + 1, tab3 - tab2 - 1);
  }
  return defaults;
}

class CliEdit : public testing::Test {
 protected:
  // Runs a command that must succeed.
  CProgramResult Ok(const std::vector<std::string>& args) {
    CProgramResult result = RunCliProgram(args);
    // EXPECT is needed here, as ASSERT cannot be used in a function that returns a value. A
    // success must also leave stderr empty, so a mere warning fails the test.
    EXPECT_EQ(result.status, 0) << args[0] << ": " << result.err;
    EXPECT_EQ(result.err, "");
    return result;
  }
  // State is read back by running the program again, so the tests see what reached the disk and
  // not something held in memory.
  std::map<std::string, std::vector<std::string>> Show() { return Sections(Ok({"show", m_doc}).out); }
  std::map<std::string, std::vector<std::string>> Fields() { return Sections(Ok({"fields"}).out); }
  // A document with one item whose folders are /src and /dst.
  void MakeDocWithOneItem() {
    Ok({"new", m_doc});
    Ok({"add", m_doc, "--src", "/src", "--dst", "/dst"});
  }

  CTempDir m_dir;
  std::string m_doc = m_dir / "list.qvn";
};

std::vector<std::string> Assignments(const CFieldCase* begin, const CFieldCase* end) {
  std::vector<std::string> result;
  for (const CFieldCase* c = begin; c != end; ++c) result.push_back(std::string(c->name) + "=" + c->value);
  return result;
}

std::vector<std::string> ShownLines(const CFieldCase* begin, const CFieldCase* end) {
  std::vector<std::string> result;
  for (const CFieldCase* c = begin; c != end; ++c) {
    result.push_back(std::string(c->name) + "=" + (c->shown ? c->shown : c->value));
  }
  return result;
}

TEST_F(CliEdit, EveryFieldSetComesBackThroughShow) {
  MakeDocWithOneItem();
  // Item fields in two commands, so the second one works on what the first wrote.
  const std::vector<std::string> item = Assignments(std::begin(kItemFields), std::end(kItemFields));
  // An odd count leaves the extra field to the second command. The casts below give the signed
  // offset that iterators expect.
  const size_t half = item.size() / 2;
  std::vector<std::string> first{"set", m_doc, "1"}, second{"set", m_doc, "1"};
  first.insert(first.end(), item.begin(), item.begin() + static_cast<long>(half));
  second.insert(second.end(), item.begin() + static_cast<long>(half), item.end());
  Ok(first);
  Ok(second);
  std::vector<std::string> list{"set", m_doc, "list"};
  for (const std::string& a : Assignments(std::begin(kListFields), std::end(kListFields))) list.push_back(a);
  Ok(list);

  auto shown = Show();
  std::vector<std::string> expectedItem = ShownLines(std::begin(kItemFields), std::end(kItemFields));
  // The plug-in count follows the settable fields in show's output; `fields` does not list it, so
  // it is kept out of the table.
  expectedItem.push_back("m_pgin=0");
  EXPECT_EQ(shown["[item 1]"], expectedItem);
  EXPECT_EQ(shown["[list]"], ShownLines(std::begin(kListFields), std::end(kListFields)));
  EXPECT_EQ(shown["[document]"], (std::vector<std::string>{"m_dtLastRun=----/--/-- --:--:--", "items=1"}));

  // The tables above hold every field the program knows, in its order, and every value
  // differs from the default.
  auto fields = Fields();
  const auto itemDefaults = Defaults(fields["[item]"]);
  const auto listDefaults = Defaults(fields["[list]"]);
  // The sizes are asserted first, because the loops below index the program's lists by the tables'
  // lengths. A field added to the program without a row here stops the test at this point.
  ASSERT_EQ(fields["[item]"].size(), std::size(kItemFields));
  ASSERT_EQ(fields["[list]"].size(), std::size(kListFields));
  for (size_t i = 0; i < std::size(kItemFields); ++i) {
    EXPECT_EQ(fields["[item]"][i].substr(0, fields["[item]"][i].find('\t')), kItemFields[i].name);
    // The printed form is compared, because 0x0C would differ as text from a default of 12 even
    // though the value is the same.
    EXPECT_NE(expectedItem[i], std::string(kItemFields[i].name) + "=" + itemDefaults.at(kItemFields[i].name));
  }
  for (size_t i = 0; i < std::size(kListFields); ++i) {
    EXPECT_EQ(fields["[list]"][i].substr(0, fields["[list]"][i].find('\t')), kListFields[i].name);
    EXPECT_NE(kListFields[i].value, listDefaults.at(kListFields[i].name));
  }
}

TEST_F(CliEdit, AddAppendsAnItemAtItsDefaultsWithTheTextsAndFieldsGiven) {
  MakeDocWithOneItem();
  // Both option forms are mixed, and --dst comes ahead of --src. Splitting is at the first equals
  // sign: --set=m_strMoveDir=/x=y gives the option --set, then the field m_strMoveDir, then the
  // value /x=y.
  Ok({"add", m_doc, "--dst", "/b a c k", "--src=/s r c", "--copy", "*.c", "--nocopy", "*.o",
      "--ignore", ".git/", "--set", "m_bDelDst=1", "--set=m_strMoveDir=/x=y"});
  auto shown = Show();
  EXPECT_EQ(shown["[document]"][1], "items=2");
  const auto defaults = Defaults(Fields()["[item]"]);
  std::map<std::string, std::string> expected = {
      {"m_strDstDir", "/b a c k"}, {"m_strSrcDir", "/s r c"}, {"m_strCopyMask", "*.c"},
      {"m_strNoCopyMask", "*.o"},  {"m_strIgnoreMask", ".git/"}, {"m_bDelDst", "1"},
      {"m_strMoveDir", "/x=y"},
  };
  const std::vector<std::string>& lines = shown["[item 2]"];
  // One line more than the fields, for m_pgin. Without this check a field absent from the output
  // would go unnoticed, since the loop looks at printed lines.
  ASSERT_EQ(lines.size(), defaults.size() + 1);
  for (const std::string& line : lines) {
    const std::string name = line.substr(0, line.find('='));
    const std::string value = line.substr(line.find('=') + 1);
    if (name == "m_pgin") {
      EXPECT_EQ(value, "0");
    } else if (expected.count(name)) {
      EXPECT_EQ(value, expected[name]) << name;
    } else {
      EXPECT_EQ(value, defaults.at(name)) << name;
    }
  }
  EXPECT_EQ(shown["[item 1]"][0], "m_strDstDir=/dst");  // the first item stays first
}

TEST_F(CliEdit, NewReplacesAnExistingFileOnlyWhenForced) {
  MakeDocWithOneItem();
  const std::string before = ReadFileBytes(m_doc);
  CProgramResult refused = RunCliProgram({"new", m_doc});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("exists already"), std::string::npos) << refused.err;
  // The comparison is by bytes, so even rewriting the same list in another form would count as a
  // change.
  EXPECT_EQ(ReadFileBytes(m_doc), before);

  Ok({"new", "--force", m_doc});
  auto shown = Show();
  EXPECT_EQ(shown["[document]"], (std::vector<std::string>{"m_dtLastRun=----/--/-- --:--:--", "items=0"}));
  EXPECT_EQ(shown["[list]"][5], "m_strNetMsg=コピーが完了しました(OSTRIVANE)");
}

// The placeholder is needed because the path is known only once the fixture has made its folder.
struct CRefusedCase {
  std::vector<std::string> args;  // "DOC" stands for the document
  const char* message;           // part of what goes to stderr
};

TEST_F(CliEdit, RefusedCommandsSayWhyAndLeaveTheDocumentUntouched) {
  MakeDocWithOneItem();
  const std::string before = ReadFileBytes(m_doc);
  // A set of assignments is applied as a whole or not at all: in the second case m_bDelDst=1 is
  // valid, yet m_nDiffCount=abc keeps it from being stored. 2147483648 and 0x80000000 are the same
  // number, one above the 32-bit maximum, and must be refused instead of wrapping to a negative
  // one. 2001/02/30 has the right form but names no real day. Item and list fields are separate
  // sets, so m_bSound is unknown to an item.
  const CRefusedCase cases[] = {
      {{"set", "DOC", "1", "m_bDelDst=2"}, "'m_bDelDst=2': a switch must be 0 or 1"},
      {{"set", "DOC", "1", "m_bDelDst=1", "m_nDiffCount=abc"}, "'m_nDiffCount=abc': an integer must be"},
      {{"set", "DOC", "1", "m_nDiffCount=2147483648"}, "an integer must be"},
      {{"set", "DOC", "1", "m_nDiffCount=-2147483649"}, "an integer must be"},
      {{"set", "DOC", "1", "m_nSetAttr=0x80000000"}, "an integer must be"},
      {{"set", "DOC", "1", "m_nDiffCount=1.5"}, "an integer must be"},
      {{"set", "DOC", "1", "m_nDiffCount="}, "an integer must be"},
      {{"set", "DOC", "1", "m_dtOld=2001/02/30 00:00:00"}, "a date-time must be written YYYY/MM/DD HH:MM:SS"},
      {{"set", "DOC", "1", "m_dtOld=2001-01-01 00:00:00"}, "a date-time must be"},
      {{"set", "DOC", "1", "m_dtOld=2001/01/01"}, "a date-time must be"},
      {{"set", "DOC", "1", "m_bNoSuch=1"}, "unknown item field 'm_bNoSuch'"},
      {{"set", "DOC", "1", "m_bSound=1"}, "unknown item field 'm_bSound'"},
      {{"set", "DOC", "list", "m_bDelDst=1"}, "unknown list field 'm_bDelDst'"},
      {{"set", "DOC", "1", "m_bDelDst"}, "'m_bDelDst': FIELD=VALUE expected"},
      {{"set", "DOC", "2", "m_bDelDst=1"}, "there is no item 2 (the list has 1 item)"},
      {{"set", "DOC", "0", "m_bDelDst=1"}, "there is no item 0"},
      {{"set", "DOC", "first", "m_bDelDst=1"}, "'first' is neither an item number nor 'list'"},
      {{"set", "DOC", "1"}, "set: arguments are missing"},
      {{"add", "DOC", "--src", "/a"}, "add: --dst is missing"},
      {{"add", "DOC", "--dst", "/a"}, "add: --src is missing"},
      {{"add", "DOC", "--dst", "/a", "--src"}, "add: --src needs a value"},
      {{"add", "DOC", "--src", "/a", "--dst", "/b", "--set", "m_bFlat=yes"}, "a switch must be 0 or 1"},
      {{"add", "DOC", "--src", "/a", "--dst", "/b", "--set", "m_bNope=1"}, "unknown item field 'm_bNope'"},
      {{"add", "DOC", "--src", "/a", "--dst", "/b", "--src", "/c"}, "add: --src given twice"},
      {{"add", "DOC", "--src", "/a", "--dst", "/b", "--recurse"}, "add: unknown option '--recurse'"},
      {{"add", "--src", "/a", "--dst", "/b"}, "add: the document is missing"},
      {{"new"}, "new: the document is missing"},
      {{"show"}, "show: the document is missing"},
      {{"show", "DOC", "more"}, "show: unexpected argument 'more'"},
      {{"fields", "x"}, "fields: unknown field 'x'"},
      {{"fields", "m_bDelDst", "x"}, "fields: unexpected argument 'x'"},
  };
  for (const CRefusedCase& c : cases) {
    std::vector<std::string> args = c.args;
    for (std::string& arg : args) {
      if (arg == "DOC") arg = m_doc;
    }
    const CProgramResult result = RunCliProgram(args);
    // Cases such as a bare new have fewer than four arguments, so the size is tested before the
    // fourth is printed.
    EXPECT_EQ(result.status, 2) << args[0] << " " << (args.size() > 3 ? args[3] : "");
    EXPECT_EQ(result.err.rfind("ostrivane-cli: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos)
        << "expected: " << c.message << "\nstderr: " << result.err;
    EXPECT_EQ(result.out, "");
    // Compared after each case, since the cases share one document and a change has to be traced
    // to the command that made it.
    EXPECT_EQ(ReadFileBytes(m_doc), before) << c.message;
  }
}

TEST_F(CliEdit, DocumentsThatCannotBeReadAreRefusedWithTheDocumentsMessage) {
  const std::string magic = std::string("\x1A") + "quorvelin-20010119-mirelda";
  // Differs from magic in letter case alone, so it proves that the signature is matched exactly.
  const std::string lowerMagic = std::string("\x1A") + "QUORVELIN-20010119-MIRELDA";
  // The lengths are explicit because the strings hold zero bytes, at which a plain literal would
  // end. The four bytes after the signature carry the version: starting with 0A they are refused
  // as such, and with three of them the file ends too soon.
  struct Case {
    std::string bytes;
    const char* message;
  } cases[] = {
      {lowerMagic + std::string("\x09\0\0\0", 4), "このファイルは読めません"},
      {magic + std::string("\x0A\0\0\0", 4), "このファイルのバージョンは読めません"},
      {magic + std::string("\x09\0\0", 3), "予期しないファイル形式です。"},
  };
  for (const Case& c : cases) {
    WriteFileBytes(m_doc, c.bytes);
    // set and add have to read a document before they can change it, so they must fail as show
    // does and write nothing. The first vector spells out its type, from which the type of the
    // others is deduced.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"show", m_doc}, {"set", m_doc, "list", "m_bSound=1"},
          {"add", m_doc, "--src", "/a", "--dst", "/b"}}) {
      const CProgramResult result = RunCliProgram(args);
      EXPECT_EQ(result.status, 2) << args[0];
      EXPECT_EQ(result.err, "ostrivane-cli: " + m_doc + ": " + c.message + "\n");
      EXPECT_EQ(ReadFileBytes(m_doc), c.bytes);
    }
  }
  // A file that is not there is not made.
  const std::string missing = m_dir / "missing.qvn";
  const CProgramResult result = RunCliProgram({"set", missing, "list", "m_bSound=1"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err.rfind("ostrivane-cli: " + missing + "\n", 0), 0u) << result.err;
  // Opening an ifstream does not create a file, so the check cannot cause what it looks for.
  EXPECT_FALSE(std::ifstream(missing).good());
}

// A plug-in selection in the stored form: position, name, enabled, then the saved block
// (a 28-byte header and per element 28 bytes and the payload).
std::string Int32(int32_t v) {
  std::string bytes(4, '\0');
  // Shifting puts the low byte first whatever the host's byte order: 11 becomes 0B 00 00 00.
  for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return bytes;
}
std::string Record(int32_t size, int32_t first) {
  // A size, a zero and five consecutive numbers come to 7 * 4 = 28 bytes. The five differ from one
  // another, so a swapped or dropped one would show up in the byte comparison.
  std::string bytes = Int32(size) + Int32(0);
  for (int32_t i = 0; i < 5; ++i) bytes += Int32(first + i);
  return bytes;
}

TEST_F(CliEdit, PluginSelectionsAndTheirSavedSettingsSurviveEditing) {
  MakeDocWithOneItem();
  std::string bytes = ReadFileBytes(m_doc);
  // The patch below overwrites the last two bytes, so they must be the zero count and not the end
  // of some other field.
  ASSERT_EQ(bytes.substr(bytes.size() - 2), std::string("\0\0", 2));  // the item's plug-in count
  // 07 is the length of tolvane. Record(1, 11) is the header for one element, Record(5, 21)
  // announces five payload bytes, and the payload holds a zero byte to catch code that treats it
  // as text.
  const std::string selection = Int32(0) + "\x07" "tolvane" + Int32(1) + Record(1, 11) + Record(5, 21) +
                                std::string("ab\0cd", 5);
  bytes.replace(bytes.size() - 2, 2, std::string("\x01\0", 2) + selection);
  WriteFileBytes(m_doc, bytes);

  // Two edits follow, so the block passes through reading and writing twice.
  Ok({"set", m_doc, "1", "m_bDelDst=1"});
  Ok({"add", m_doc, "--src", "/s2", "--dst", "/d2"});
  auto shown = Show();
  const std::vector<std::string> ticked{"m_pgin=1", "m_pgin[1].m_strName=tolvane", "m_pgin[1].m_bEnabled=1"};
  const std::vector<std::string> unticked{"m_pgin=1", "m_pgin[1].m_strName=tolvane", "m_pgin[1].m_bEnabled=0"};
  // The plug-in lines come last in an item, which is why the tail is compared.
  EXPECT_EQ(std::vector<std::string>(shown["[item 1]"].end() - 3, shown["[item 1]"].end()), ticked);
  EXPECT_EQ(std::vector<std::string>(shown["[item 2]"].end() - 3, shown["[item 2]"].end()), unticked);

  // The first item's saved block is written back byte for byte; the new item lists the
  // plug-in unticked with an empty block.
  const std::string after = ReadFileBytes(m_doc);
  // Searched for instead of read at an offset, because the second item now follows and the block
  // is no longer at the end.
  EXPECT_NE(after.find(std::string("\x01\0", 2) + selection), std::string::npos);
  // add puts the new item last, so its selection ends the file: a count of 1, the position, the
  // name, enabled 0 and a header of 28 zero bytes.
  const std::string empty = std::string("\x01\0", 2) + Int32(0) + "\x07" "tolvane" + Int32(0) + std::string(28, '\0');
  EXPECT_EQ(after.substr(after.size() - empty.size()), empty);
}

}  // namespace
}  // namespace ostrivane
