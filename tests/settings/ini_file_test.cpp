/*
 * Checks the INI functions against real files: a test writes raw bytes into its own temporary
 * folder, calls the functions with the path, then compares the returned value and often the whole
 * file byte for byte. No state is shared between tests, but within one test the order of calls
 * matters, because an expected file holds the results of the earlier writes. Reading tests cover
 * name matching, quotes, defaults and number parsing; writing tests cover which lines may change,
 * what is refused and what a failure leaves behind. The last tests cover text encoding and the cut
 * of long values.
 */
#include "settings/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "core/text.h"
#include "platform/encoding.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::CTempDir;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Gives bare file names, so a test can see a file that was created or left over. The order of a
// directory_iterator is unspecified, so compare the whole vector just where at most one entry is
// expected, and the size otherwise.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(IniRead, MatchesNamesIgnoringCaseAndBlanksAndDropsOnePairOfQuotes) {
  CTempDir dir;
  const std::string path = dir / "a.ini";
  // The second [PARAM] section is there to be ignored: k stands in it alone, so looking it up in
  // "Param" must give the default. Of the two dup lines the first one counts.
  WriteFileBytes(path,
                 "[Param]\r\n"
                 "  fileBuffSize =  42  \r\n"
                 "Quoted=\"  a b \"\r\n"
                 "Single='x'\r\n"
                 "Twice=\"\"q\"\"\r\n"
                 "Open=\"abc\r\n"
                 "Mixed=\"abc'\r\n"
                 "Lone=\"\r\n"
                 "Empty=\r\n"
                 "Inner=a = b\r\n"
                 "dup=first\r\n"
                 "DUP=second\r\n"
                 "[ Other ] ; trailing text\r\n"
                 "k=other\r\n"
                 "[PARAM]\r\n"
                 "k=later section\r\n"
                 "Quoted=later\r\n");
  // A pair of quotes is dropped once and the blanks inside it stay: ""q"" becomes "q" with its
  // quotes. An opening quote without the same quote at the end is kept as text, and so is a lone
  // quote, which cannot be both ends of a pair.
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"param", "FILEBUFFSIZE", "42"}, {" Param ", " FileBuffSize ", "42"},
      {"Param", "Quoted", "  a b "},   {"Param", "Single", "x"},
      {"Param", "Twice", "\"q\""},     {"Param", "Open", "\"abc"},
      {"Param", "Mixed", "\"abc'"},    {"Param", "Lone", "\""},
      {"Param", "Empty", ""},          {"Param", "Inner", "a = b"},
      {"Param", "Dup", "first"},       {"other", "K", "other"},
      {"Param", "k", "(none)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IniReadString(path, c.section, c.key, "(none)"), c.expected)
        << c.section << "/" << c.key;
  }
}

TEST(IniRead, LinesThatAreNotKeysAreNeverFound) {
  CTempDir dir;
  const std::string path = dir / "a.ini";
  WriteFileBytes(path,
                 "Top=outside\r\n"
                 "[S]\r\n"
                 "noequals\r\n"
                 ";Comment=1\r\n"
                 "  ; Indented=2\r\n"
                 "=novalue\r\n"
                 "[broken=3\r\n"
                 "k=v\r\n");
  // The names are spelled as a careless parser would split these lines: "" is what stands before
  // the sign in "=novalue", and "[broken" is what a malformed header gives if taken for a key.
  for (const char* key : {"Top", "noequals", ";Comment", "Comment", "Indented", "", "[broken"}) {
    EXPECT_EQ(IniReadString(path, "S", key, "def"), "def") << key;
  }
  // An empty section name does not reach the lines above the first header.
  EXPECT_EQ(IniReadString(path, "", "Top", "def"), "def");
  // A malformed header does not end the section it stands in.
  EXPECT_EQ(IniReadString(path, "S", "k", "def"), "v");
}

TEST(IniRead, MissingFileOrKeyGivesTheDefaultWithoutItsTrailingBlanks) {
  CTempDir dir;
  const std::string path = dir / "none.ini";
  EXPECT_EQ(IniReadString(path, "S", "k", "abc  "), "abc");
  EXPECT_EQ(IniReadString(path, "S", "k"), "");
  EXPECT_EQ(IniReadInt(path, "S", "k", -3), -3);
  EXPECT_EQ(IniReadUInt(path, "S", "k", 7u), 7u);
  EXPECT_FALSE(IniKeyExists(path, "S", "k"));
  // Looking up a key in a missing file must not create that file.
  EXPECT_TRUE(FolderEntries(dir.Path()).empty());
}

// Digits are read up to the first other character, so "0x10" gives the 0 before the x. Results
// wrap at 32 bits: 4294967297 is 2^32 + 1 and gives 1, and -5 read as unsigned is 2^32 - 5 =
// 4294967291.
TEST(IniRead, IntegersFollowTheProfileIntegerRule) {
  struct Case {
    const char* value;
    int32_t signedResult;
    uint32_t unsignedResult;
  } cases[] = {
      {"42", 42, 42u},
      {"  -5", -5, 4294967291u},
      {"+8", 8, 8u},
      {"12abc", 12, 12u},
      {"1 2", 1, 1u},
      {"0x10", 0, 0u},
      {"\"77\"", 77, 77u},
      {"4294967295", -1, 4294967295u},
      {"4294967297", 1, 1u},
      // A value without digits reads as 0; only an empty or missing value gives the default.
      {"abc", 0, 0u},
      {"", 7, 7u},
      {"-", 0, 0u},
      {"+ 3", 0, 0u},
  };
  CTempDir dir;
  const std::string path = dir / "n.ini";
  for (const Case& c : cases) {
    WriteFileBytes(path, std::string("[N]\r\nv=") + c.value + "\r\n");
    // The default 7 is the result of no case but the empty value, so a 0 from text without digits
    // cannot be mistaken for the default.
    EXPECT_EQ(IniReadInt(path, "N", "v", 7), c.signedResult) << c.value;
    EXPECT_EQ(IniReadUInt(path, "N", "v", 7u), c.unsignedResult) << c.value;
  }
}

TEST(IniRead, WriteBackAddsTheDefaultOnlyWhenTheResultEqualsIt) {
  CTempDir dir;
  const std::string path = dir / "w.ini";
  const std::string original = "[P]\r\nSize=5\r\n";
  WriteFileBytes(path, original);
  // The stored 5 differs from both defaults passed here, so the file must keep its exact bytes.
  EXPECT_EQ(IniReadUInt(path, "P", "Size", 1048576u, EWriteBack::kDefault), 5u);
  EXPECT_EQ(IniReadString(path, "P", "Size", "x", EWriteBack::kDefault), "5");
  EXPECT_EQ(ReadFileBytes(path), original);

  // These keys are missing, so the default is the result and is added to the file. The largest
  // unsigned value must be written as 4294967295, not as -1.
  EXPECT_EQ(IniReadUInt(path, "P", "Big", 4294967295u, EWriteBack::kDefault), 4294967295u);
  EXPECT_EQ(IniReadInt(path, "P", "Neg", -12, EWriteBack::kDefault), -12);
  // An empty default is written back as well: it creates [W] with a key that has no value.
  EXPECT_EQ(IniReadString(path, "W", "Placement", "", EWriteBack::kDefault), "");
  // A key without a number reads as 0, which is not the default: nothing is written back.
  WriteFileBytes(path, ReadFileBytes(path) + "[Q]\r\nn = abc\r\n");
  EXPECT_EQ(IniReadInt(path, "Q", "n", 3, EWriteBack::kDefault), 0);
  // Without write-back nothing is added.
  EXPECT_EQ(IniReadInt(path, "Debug", "x", 1), 1);
  EXPECT_EQ(ReadFileBytes(path),
            "[P]\r\nSize=5\r\nBig=4294967295\r\nNeg=-12\r\n"
            "[W]\r\nPlacement=\r\n"
            "[Q]\r\nn = abc\r\n");
}

TEST(IniWrite, ReplacesTheLineInPlaceAndKeepsEveryOtherLine) {
  CTempDir dir;
  const std::string path = dir / "r.ini";
  // LF-only line ends, comments, stray lines and a last line without its line end.
  WriteFileBytes(path,
                 "; settings\n"
                 "orphan=1\n"
                 "[Param]\n"
                 "FileBuffSize = 4096  \n"
                 "junk line\n"
                 "\n"
                 "[Window]\n"
                 "Placement=1");
  // The key is found without regard to case, but the line keeps the spelling of the file,
  // FileBuffSize, not that of the caller. The blanks around the equals sign and after the value
  // go.
  EXPECT_TRUE(IniWriteString(path, "PARAM", "filebuffsize", "8192"));
  EXPECT_TRUE(IniWriteInt(path, "window", "Placement", -1));
  // A rewrite gives CRLF to the untouched lines too, and the last line gains the line end it
  // lacked.
  EXPECT_EQ(ReadFileBytes(path),
            "; settings\r\n"
            "orphan=1\r\n"
            "[Param]\r\n"
            "FileBuffSize=8192\r\n"
            "junk line\r\n"
            "\r\n"
            "[Window]\r\n"
            "Placement=-1\r\n");
  EXPECT_EQ(IniReadUInt(path, "Param", "FileBuffSize", 0u), 8192u);
}

TEST(IniWrite, AddsKeysAtTheEndOfTheirSectionAndNewSectionsAtTheEndOfTheFile) {
  CTempDir dir;
  const std::string path = dir / "s.ini";
  WriteFileBytes(path,
                 "[A]\r\n"
                 "x=1\r\n"
                 "; about B\r\n"
                 "\r\n"
                 "\r\n"
                 "[B]\r\n"
                 "[Empty]\r\n");
  // The new key goes below the last line with text, here a comment, and above the blank lines,
  // which go on separating [A] from [B].
  EXPECT_TRUE(IniWriteString(path, "a", "y", "2"));
  // A section without lines takes its first key directly under the header, before the next header.
  EXPECT_TRUE(IniWriteString(path, "B", "z", "3"));
  EXPECT_TRUE(IniWriteString(path, "Empty", "w", ""));
  EXPECT_TRUE(IniWriteUInt(path, "New", "u", 4294967295u));
  EXPECT_EQ(ReadFileBytes(path),
            "[A]\r\n"
            "x=1\r\n"
            "; about B\r\n"
            "y=2\r\n"
            "\r\n"
            "\r\n"
            "[B]\r\n"
            "z=3\r\n"
            "[Empty]\r\n"
            "w=\r\n"
            "[New]\r\n"
            "u=4294967295\r\n");
}

TEST(IniWrite, CreatesAMissingFileAndLeavesNoTemporaryName) {
  CTempDir dir;
  const std::string path = dir / "OSTRIVANE.INI";
  // The first call creates file, section and key; the second must find the same multibyte name
  // again and replace its value instead of adding a second line.
  EXPECT_TRUE(IniWriteString(path, "UserDefine", "名前", "予定表 ｱｲｳ"));
  EXPECT_TRUE(IniWriteString(path, "UserDefine", "名前", "二度目"));
  EXPECT_EQ(ReadFileBytes(path), "[UserDefine]\r\n名前=二度目\r\n");
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"OSTRIVANE.INI"});
}

TEST(IniWrite, FailuresReturnFalseAndChangeNothing) {
  CTempDir dir;
  const std::string path = dir / "f.ini";
  const std::string original = "[S]\r\nk=v\r\n";
  WriteFileBytes(path, original);
  // Names and values that would not stay one line, or would read back as something else.
  EXPECT_FALSE(IniWriteString(path, "S", "k", "a\r\n[Evil]"));
  // Written out, this would be the line "a=b=1", which reads back as key a with the value "b=1".
  EXPECT_FALSE(IniWriteString(path, "S", "a=b", "1"));
  EXPECT_FALSE(IniWriteString(path, "S", "", "1"));
  EXPECT_FALSE(IniWriteString(path, "S", ";k", "1"));
  EXPECT_FALSE(IniWriteString(path, "S", "[k", "1"));
  EXPECT_FALSE(IniWriteString(path, "S]", "k", "1"));
  EXPECT_FALSE(IniWriteString(path, " ", "k", "1"));
  EXPECT_EQ(ReadFileBytes(path), original);
  // A folder that does not exist, and a file that cannot be read, are not written.
  EXPECT_FALSE(IniWriteString(dir / "missing/f.ini", "S", "k", "1"));
  // A folder with the name of an INI file stands for a file that exists but cannot be read. It
  // must not be taken for a missing file, which a write would create and a delete would report as
  // success.
  ASSERT_EQ(::mkdir((dir / "folder.ini").c_str(), 0700), 0);
  EXPECT_FALSE(IniWriteString(dir / "folder.ini", "S", "k", "1"));
  EXPECT_FALSE(IniDeleteKey(dir / "folder.ini", "S", "k"));
  EXPECT_EQ(IniReadString(dir / "folder.ini", "S", "k", "def"), "def");
  // The two entries are f.ini and folder.ini, so the failed calls left nothing new here.
  EXPECT_EQ(FolderEntries(dir.Path()).size(), 2u);
}

TEST(IniDelete, RemovesEveryLineOfTheKeyInItsSectionOnly) {
  CTempDir dir;
  const std::string path = dir / "d.ini";
  WriteFileBytes(path,
                 "[S]\r\n"
                 "k=1\r\n"
                 "; note\r\n"
                 "K = 2\r\n"
                 "other=3\r\n"
                 "[T]\r\n"
                 "k=4\r\n");
  // Both lines must go: lookup takes the first match, so with just k=1 removed the key would come
  // back with the value 2.
  EXPECT_TRUE(IniDeleteKey(path, "s", "K"));
  EXPECT_EQ(ReadFileBytes(path), "[S]\r\n; note\r\nother=3\r\n[T]\r\nk=4\r\n");
  EXPECT_FALSE(IniKeyExists(path, "S", "k"));
  // Deleting what is not there writes nothing, and creates no file.
  EXPECT_TRUE(IniDeleteKey(path, "S", "k"));
  EXPECT_TRUE(IniDeleteKey(path, "None", "k"));
  EXPECT_TRUE(IniDeleteKey(dir / "absent.ini", "S", "k"));
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"d.ini"});
}

TEST(IniKeyExists, FindsAKeyWhateverItsValue) {
  CTempDir dir;
  const std::string path = dir / "e.ini";
  WriteFileBytes(path,
                 "[S]\r\n"
                 "one=1\r\n"
                 "two=2\r\n"
                 "empty=\r\n"
                 "quoted=\"1\"\r\n"
                 "long=1234567890123\r\n"
                 "bare\r\n");
  // The name with its equals sign decides, whatever follows it; "bare" has no such sign and so is
  // no key.
  for (const char* key : {"one", "two", "empty", "quoted", "long", "ONE"}) {
    EXPECT_TRUE(IniKeyExists(path, "S", key)) << key;
  }
  EXPECT_FALSE(IniKeyExists(path, "S", "bare"));
  EXPECT_FALSE(IniKeyExists(path, "S", "missing"));
  EXPECT_FALSE(IniKeyExists(path, "T", "one"));
}

TEST(IniEnsureSection, AddsOnlyTheHeaderAndLeavesAnExistingSectionAlone) {
  CTempDir dir;
  const std::string path = dir / "u.ini";
  const std::string existing = "[UserDefine]\r\nA=keep\r\nB=2\r\n[Param]\r\nx=1\r\n";
  WriteFileBytes(path, existing);
  // The name differs in case from the header in the file, and that must not add a second section.
  IniEnsureSection(path, "userdefine");
  EXPECT_EQ(ReadFileBytes(path), existing);

  WriteFileBytes(path, "[Param]\r\nx=1\r\n[UserDefine]\r\nB=2\r\n");
  IniEnsureSection(path, "UserDefine");
  EXPECT_EQ(ReadFileBytes(path), "[Param]\r\nx=1\r\n[UserDefine]\r\nB=2\r\n");

  IniEnsureSection(path, "Added");
  EXPECT_EQ(ReadFileBytes(path), "[Param]\r\nx=1\r\n[UserDefine]\r\nB=2\r\n[Added]\r\n");
}

TEST(IniText, ReadsCp932FilesAndRewritesThemAsUtf8) {
  CTempDir dir;
  const std::string path = dir / "w.ini";
  const std::string text = "[UserDefine]\r\n予定=表ｺﾋﾟｰ\r\n; 注記\r\n";
  std::string cp932;
  ASSERT_TRUE(Utf8ToCp932(text, cp932));
  // Guards the sample itself: if its CP932 bytes were also valid UTF-8, the test would not show
  // that the encoding is recognised.
  ASSERT_FALSE(IsValidUtf8(cp932));
  WriteFileBytes(path, cp932);
  EXPECT_EQ(IniReadString(path, "UserDefine", "予定"), "表ｺﾋﾟｰ");
  // Adding one key converts the whole file, so the old lines and the comment come out as UTF-8
  // too.
  EXPECT_TRUE(IniWriteString(path, "UserDefine", "追加", "値"));
  EXPECT_EQ(ReadFileBytes(path), "[UserDefine]\r\n予定=表ｺﾋﾟｰ\r\n; 注記\r\n追加=値\r\n");
}

TEST(IniText, ReadsAFileThatBeginsWithAByteOrderMark) {
  CTempDir dir;
  const std::string path = dir / "bom.ini";
  WriteFileBytes(path, "\xEF\xBB\xBF[Param]\nLastRunDate=1\n");
  // If the mark stayed in front of "[Param]", the header would not be recognised and the result
  // would be the default 0.
  EXPECT_EQ(IniReadInt(path, "Param", "LastRunDate", 0), 1);
}

TEST(IniText, LongValuesAreCutOnACharacterBoundary) {
  CTempDir dir;
  const std::string path = dir / "long.ini";
  const std::string ascii(6000, 'a');
  // Byte 4999 (the first one cut) falls inside "表" (three bytes at 4997 to 4999).
  const std::string multibyte = std::string(4997, 'b') + "表" + std::string(1000, 'c');
  WriteFileBytes(path, "[S]\r\nascii=" + ascii + "\r\nmb=" + multibyte + "\r\nafter=ok\r\n");
  // A value returned holds at most 4999 bytes.
  EXPECT_EQ(IniReadString(path, "S", "ascii"), ascii.substr(0, 4999));
  // A plain cut at 4999 would keep two of the three bytes of the character, so it is dropped whole
  // and 4997 bytes remain.
  EXPECT_EQ(IniReadString(path, "S", "mb"), std::string(4997, 'b'));
  EXPECT_EQ(IniReadString(path, "S", "after"), "ok");
  // The limit holds for a default that is handed back as well.
  EXPECT_EQ(IniReadString(path, "S", "missing", ascii), ascii.substr(0, 4999));
  // A rewrite keeps the whole long line.
  EXPECT_TRUE(IniWriteString(path, "S", "after", "changed"));
  EXPECT_NE(ReadFileBytes(path).find("ascii=" + ascii + "\r\n"), std::string::npos);
}

}  // namespace
}  // namespace ostrivane
