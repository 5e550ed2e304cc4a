/*
 * Checks how the three mask texts of a copy item become parsed lists, and what those lists then
 * answer. The item holds the texts, ParseItemMasks expands their tokens with the settings and
 * fills the fixture's CItemMasks, and the tests inspect the lists or ask MatchCopy, MatchNoCopy
 * and IsExcluded about a folder and a name. The queries answer from the latest parse, so the texts
 * have to be set and parsed first. A refused text arrives as a thrown CTryErr, which the fixture
 * turns into a string.
 */
#include "engine/item_masks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/try_err.h"
#include "diag/trace_log.h"
#include "engine/tokens.h"
#include "settings/app_settings.h"
#include "settings/copy_dir_info.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::CFakeClock;
using test::CTempDir;
using test::ReadFileBytes;
using test::WriteFileBytes;

std::vector<std::string> Describe(const TTArray<CMskFilePath>& masks) {
  std::vector<std::string> all;
  for (const CMskFilePath& mask : masks) {
    std::string text = mask.m_bRooted ? "/" : "";
    for (int i = 0; i < mask.m_segments.GetSize(); ++i) {
      text += (i > 0 ? "|" : "") + mask.m_segments[i].m_strText;
    }
    all.push_back(text);
  }
  return all;
}

// An item copying /work/project to /bk/mirror; the settings file defines EXT=doc and a
// value with a forbidden character.
class ItemMasksTest : public ::testing::Test {
 protected:
  // The body runs after the members are constructed, so the settings file appears only once
  // m_settings exists. The EXT lookup works because the file is read later than that.
  ItemMasksTest() {
    WriteFileBytes(m_dir / "OSTRIVANE.INI", "[UserDefine]\r\nEXT=doc\r\nBAD=a?b\r\n");
    m_item.m_strSrc = "/work/project";
    m_item.m_strDst = "/bk/mirror";
  }

  // The message the texts of m_item are refused with; empty when they parse.
  std::string RefusalOf() {
    try {
      ParseItemMasks(m_item, m_tokens, nullptr, m_masks);
    } catch (const CTryErr& failure) {
      EXPECT_TRUE(failure.m_bMessage);
      EXPECT_EQ(failure.m_nAppend, 0);
      return failure.m_strMessage;
    }
    return std::string();
  }

  CTempDir m_dir;
  // Declaration order is construction order: m_settings needs the path of m_dir, and m_tokens
  // takes m_settings and m_clock, so neither may move up.
  CAppSettings m_settings{m_dir.Path()};
  CFakeClock m_clock;
  CTokenExpander m_tokens{m_settings, m_clock, "/lists/a.qvn"};
  CCopyDirInfo m_item;
  CItemMasks m_masks;
};

TEST_F(ItemMasksTest, ParsesTheExpandedTexts) {
  m_item.m_strCopyMask = "*.txt;*.<{EXT}";
  // "<]" gives the last part of the source, project, and "</" the last part of the destination,
  // mirror, so "<]_*.tmp" becomes project_*.tmp.
  m_item.m_strNoCopyMask = "<]_*.tmp </_*.tmp <$/*.o";
  m_item.m_strIgnoreMask = "\"My Documents/\" <{NOPE}*.bak";
  m_item.m_prm.m_bOthersIgnore = 1;
  ASSERT_EQ(RefusalOf(), "");
  EXPECT_EQ(Describe(m_masks.m_mskCopy.m_files), (std::vector<std::string>{"*.txt", "*.doc"}));
  // Source and destination parts; no full path, so "<$" stays relative.
  EXPECT_EQ(Describe(m_masks.m_mskNoCopy.m_files),
            (std::vector<std::string>{"project_*.tmp", "mirror_*.tmp", "work|project|*.o"}));
  EXPECT_EQ(Describe(m_masks.m_mskIgnore.m_folders), std::vector<std::string>{"My Documents"});
  EXPECT_EQ(Describe(m_masks.m_mskIgnore.m_files), std::vector<std::string>{"*.bak"});
  // An undefined key expands to nothing and does not refuse the text: "<{NOPE}*.bak" leaves *.bak,
  // and the key can be read back here.
  EXPECT_EQ(m_tokens.MissingKey(), "NOPE");
  EXPECT_EQ(m_masks.m_bOthersIgnore, 1);
}

TEST_F(ItemMasksTest, StarAloneCopiesEveryFile) {
  // The text must be exactly "*.*" to take README. With a second mask or a leading blank it is an
  // ordinary wildcard that needs a dot, so " *.*" takes a.txt but not README.
  struct Case {
    const char* copyMask;
    int readme;  // README, a name without a dot
    int text;
  } cases[] = {
      {"*.*", 1, 1}, {"*", 1, 1}, {"", 1, 1}, {"*.* *.txt", 0, 1}, {" *.*", 0, 1},
      {"*.txt", 0, 1},
  };
  for (const auto& c : cases) {
    m_item.m_strCopyMask = c.copyMask;
    ASSERT_EQ(RefusalOf(), "") << c.copyMask;
    EXPECT_EQ(m_masks.MatchCopy("", "README", kFileMasks, 1, kMatchWhole), c.readme) << c.copyMask;
    EXPECT_EQ(m_masks.MatchCopy("sub", "a.txt", kFileMasks, 1, kMatchWhole), c.text) << c.copyMask;
  }
  // Only the files-to-copy text reads "*.*" that way.
  m_item.m_strCopyMask = "";
  m_item.m_strNoCopyMask = "*.*";
  ASSERT_EQ(RefusalOf(), "");
  EXPECT_EQ(m_masks.MatchNoCopy("", "README", kFileMasks), 0);
  EXPECT_EQ(m_masks.MatchNoCopy("", "a.txt", kFileMasks), 1);
}

TEST_F(ItemMasksTest, RefusedTextsNameTheFieldAndQuoteTheTextAsEntered) {
  const std::string forbidden = " に利用できない文字「 \\,;?\"<>| 」が含まれています\n";
  const std::string quote = " の「\"」の対応が一致しません\n";
  // A message is the field's label, the reason and the whole field text. "<{BAD}" expands to a?b
  // and is refused for the question mark, yet <{BAD} is quoted; likewise the valid *.txt before an
  // unclosed quote is quoted too.
  struct Case {
    const char* copy;
    const char* noCopy;
    const char* ignore;
    std::string message;
  } cases[] = {
      {"a?.txt", "", "", "ｺﾋﾟｰするﾌｧｲﾙ：" + forbidden + "a?.txt"},
      {"", "x\\y", "", "ｺﾋﾟｰしないﾌｧｲﾙ：" + forbidden + "x\\y"},
      {"", "", "<{BAD}", "無視するﾌｧｲﾙ：" + forbidden + "<{BAD}"},
      {"", "", "\"abc", "無視するﾌｧｲﾙ：" + quote + "\"abc"},
      {"*.txt \"abc", "", "", "ｺﾋﾟｰするﾌｧｲﾙ：" + quote + "*.txt \"abc"},
      // The texts are parsed in order: the first refusal is the one shown.
      {"", "\"x", "a|b", "ｺﾋﾟｰしないﾌｧｲﾙ：" + quote + "\"x"},
  };
  for (const auto& c : cases) {
    m_item.m_strCopyMask = c.copy;
    m_item.m_strNoCopyMask = c.noCopy;
    m_item.m_strIgnoreMask = c.ignore;
    EXPECT_EQ(RefusalOf(), c.message);
  }
}

TEST_F(ItemMasksTest, ExclusionFollowsIgnoreAndOthersIgnore) {
  m_item.m_strCopyMask = "*.txt";
  m_item.m_strIgnoreMask = "tmp/ *.bak";
  // "tmp/" has no leading slash, so it also hits x/tmp. With othersIgnore 1, a.doc is excluded for
  // failing the copy mask, while src stays, since the copy text has no folder mask to compare it
  // with.
  struct Case {
    int othersIgnore;
    const char* rel;
    const char* name;
    int list;
    int excluded;
  } cases[] = {
      {0, "", "a.doc", kFileMasks, 0},    {0, "", "a.bak", kFileMasks, 1},
      {0, "x", "tmp", kFolderMasks, 1},   {0, "", "src", kFolderMasks, 0},
      {1, "", "a.doc", kFileMasks, 1},    {1, "sub", "a.txt", kFileMasks, 0},
      {1, "", "a.bak", kFileMasks, 1},    {1, "", "src", kFolderMasks, 0},
      {1, "", "tmp", kFolderMasks, 1},
  };
  for (const auto& c : cases) {
    m_item.m_prm.m_bOthersIgnore = c.othersIgnore;
    ASSERT_EQ(RefusalOf(), "");
    EXPECT_EQ(m_masks.IsExcluded(c.rel, c.name, c.list), c.excluded)
        << c.othersIgnore << " " << c.rel << "/" << c.name;
  }
}

TEST_F(ItemMasksTest, OthersIgnoreWithCopyFolderMasksLeavesOutOtherFolders) {
  m_item.m_strCopyMask = "src/";
  m_item.m_prm.m_bOthersIgnore = 1;
  ASSERT_EQ(RefusalOf(), "");
  EXPECT_EQ(m_masks.IsExcluded("", "other", kFolderMasks), 1);
  EXPECT_EQ(m_masks.IsExcluded("", "src", kFolderMasks), 0);
  // A file's answer does not look at its parent folder: the copy text has no file mask, so a.c is
  // not excluded although the folder other is.
  EXPECT_EQ(m_masks.IsExcluded("other", "a.c", kFileMasks), 0);
  EXPECT_EQ(m_masks.m_mskCopy.AllRooted(), 0);
}

TEST_F(ItemMasksTest, EmptyTextsSelectEverythingAndExcludeNothing) {
  ASSERT_EQ(RefusalOf(), "");
  // Set after the parse, which fills this flag from the item's setting and would overwrite an
  // earlier value.
  m_masks.m_bOthersIgnore = 1;
  EXPECT_EQ(m_masks.MatchCopy("a", "b", kFileMasks, 1, kMatchWhole), 1);
  EXPECT_EQ(m_masks.MatchCopy("a", "", kFolderMasks, 0, kMatchWhole), 0);
  EXPECT_EQ(m_masks.MatchNoCopy("a", "b", kFileMasks), 0);
  EXPECT_EQ(m_masks.IsExcluded("a", "b", kFileMasks), 0);
  EXPECT_EQ(m_masks.IsExcluded("a", "b", kFolderMasks), 0);
}

TEST_F(ItemMasksTest, DumpsTheParsedListsToTheTrace) {
  CxLogFile trace(m_clock);
  trace.Setup(CxLogFile::MakeBase(m_dir.Path(), "trace"));
  m_item.m_strCopyMask = "/bin/ *.txt sub/*.c";
  ParseItemMasks(m_item, m_tokens, &trace, m_masks);

  std::string written;
  // The trace object is still open here, so its lines must already have reached the file.
  for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
    if (entry.path().extension() == ".LOG") written += ReadFileBytes(entry.path().string());
  }
  // The text after each line's stamp "MM/DD hh:mm:ss[tick](elapsed)".
  std::vector<std::string> lines;
  for (size_t start = 0; start < written.size();) {
    const size_t end = written.find("\r\n", start);
    // Without this stop, a missing line end would make end + 2 wrap round to 1 and the loop would
    // never finish.
    ASSERT_NE(end, std::string::npos);
    const std::string line = written.substr(start, end - start);
    lines.push_back(line.substr(line.find(')') + 1));
    start = end + 2;
  }
  const std::vector<std::string> copyDump = {
      "--------------------------",
      "ﾌｫﾙﾀﾞ : 1",
      "    分割数[1] ﾙｰﾄ[1] ﾜｲﾙﾄ[1]",
      "        ,bin",
      "ﾌｧｲﾙ : 2",
      "    分割数[1] ﾙｰﾄ[0] ﾜｲﾙﾄ[1]",
      "        ,*.txt",
      "    分割数[2] ﾙｰﾄ[0] ﾜｲﾙﾄ[1]",
      "        ,sub,*.c",
  };
  const std::vector<std::string> emptyDump = {"--------------------------", "ﾌｫﾙﾀﾞ : 0",
                                              "ﾌｧｲﾙ : 0"};
  std::vector<std::string> expected = copyDump;
  // The no-copy and ignore texts are empty, and each dumps a separator and two zero counts: 9
  // lines plus 2 times 3 makes 15.
  for (int i = 0; i < 2; ++i) expected.insert(expected.end(), emptyDump.begin(), emptyDump.end());
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace ostrivane
