/*
 * Checks the path from a mask text to a yes or no for one file or folder. NextToken cuts the text
 * into tokens, CMskList::Parse sorts them into file and folder masks, CMskFilePath::Set splits
 * each mask into segments, and CWildCard compares a segment with a name. Match then applies the
 * chosen list to a relative folder and a name, either by the whole path or by its leading
 * segments. The tests are mostly tables, with helpers that write parsed masks back as text.
 */
#include "engine/mask_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrivane {
namespace {

using Strings = std::vector<std::string>;

// A mask written back: "/" first when rooted, the segments joined by "|".
std::string Describe(const CMskFilePath& mask) {
  std::string text = mask.m_bRooted ? "/" : "";
  for (int i = 0; i < mask.m_segments.GetSize(); ++i) {
    if (i > 0) text += '|';
    text += mask.m_segments[i].m_strText;
  }
  return text;
}

Strings Describe(const TTArray<CMskFilePath>& masks) {
  Strings all;
  for (const CMskFilePath& mask : masks) all.push_back(Describe(mask));
  return all;
}

// Every (result, token) NextToken gives until it returns non-zero, as "result:token".
Strings AllTokens(std::string text) {
  Strings all;
  std::string token;
  for (;;) {
    // NextToken takes each token off the front of text, so the local copy shrinks until the result
    // is -1 at the end or -2 for a quote that is never closed.
    const int result = NextToken(text, token, " ;");
    all.push_back(std::to_string(result) + ":" + token);
    if (result != 0) return all;
  }
}

TEST(NextToken, SplitsAtSeparatorsAndQuotes) {
  // Blanks around tokens collapse, but a semicolon can yield an empty token: in "*.txt ; *.doc"
  // the blank already ended *.txt, so the semicolon ends an empty one. A tab counts as a blank
  // although only " ;" is passed as separators.
  struct Case {
    const char* text;
    Strings tokens;
  } cases[] = {
      {"a b", {"0:a", "0:b", "-1:"}},
      {"  *.txt ; *.doc  ", {"0:*.txt", "0:", "0:*.doc", "-1:"}},
      {"*.txt;;*.doc", {"0:*.txt", "0:", "0:*.doc", "-1:"}},
      {"\"My Documents/\"", {"0:My Documents/", "-1:"}},
      {"\"a;b\";c", {"0:a;b", "0:c", "-1:"}},
      {"\"a b\" c", {"0:a b", "0:c", "-1:"}},
      // Text after the closing quote keeps the quote with it.
      {"\"a b\"x c", {"0:a b\"x", "0:c", "-1:"}},
      {"\"a b\"x\" c", {"0:a b\"x", "0:c", "-1:"}},
      {"\"\"", {"0:", "-1:"}},
      {"x \"abc", {"0:x", "-2:"}},
      {"", {"-1:"}},
      {" \t ", {"-1:"}},
      {"予定表 報告", {"0:予定表", "0:報告", "-1:"}},
  };
  for (const auto& c : cases) EXPECT_EQ(AllTokens(c.text), c.tokens) << c.text;
}

TEST(MskList, ParseSortsMasksIntoFilesAndFolders) {
  // Result -1 means a forbidden character and -2 an unclosed quote. Quotes keep "a;b" in one token
  // but do not permit its semicolon, so it is still refused; the quote left over in "a b"x is
  // refused the same way. Empty tokens are dropped, and a folder mask loses its final slash.
  struct Case {
    const char* text;
    int result;
    Strings files;
    Strings folders;
  } cases[] = {
      {"*.txt;*.doc", 0, {"*.txt", "*.doc"}, {}},
      {"*.txt *.doc", 0, {"*.txt", "*.doc"}, {}},
      {"*.txt;;*.doc", 0, {"*.txt", "*.doc"}, {}},
      {"", 0, {}, {}},
      {"\"My Documents/\"", 0, {}, {"My Documents"}},
      {"bin/ /bin/ sub/*.txt /*.txt", 0, {"sub|*.txt", "/*.txt"}, {"bin", "/bin"}},
      {"a//b/", 0, {}, {"a||b"}},
      // The last character decides, and a multibyte or stray byte is never a "/".
      {"予定表", 0, {"予定表"}, {}},
      {"予定表/", 0, {}, {"予定表"}},
      {"ab\xE3", 0, {"ab\xE3"}, {}},
      {"ab\xE3/", 0, {}, {"ab\xE3"}},
      {"a#.txt", 0, {"a#.txt"}, {}},
      {"a?.txt", -1, {}, {}},
      {"a\\b", -1, {}, {}},
      {"a,b", -1, {}, {}},
      {"a|b", -1, {}, {}},
      {"a<b", -1, {}, {}},
      {"a>b", -1, {}, {}},
      {"\"a;b\"", -1, {}, {}},
      {"\"a b\"x", -1, {}, {}},
      {"\"abc", -2, {}, {}},
  };
  for (const auto& c : cases) {
    CMskList list;
    EXPECT_EQ(list.Parse(c.text), c.result) << c.text;
    if (c.result != 0) continue;
    EXPECT_EQ(Describe(list.m_files), c.files) << c.text;
    EXPECT_EQ(Describe(list.m_folders), c.folders) << c.text;
  }
}

TEST(MskList, ParseStartsAfresh) {
  CMskList list;
  ASSERT_EQ(list.Parse("a/ *.txt"), 0);
  ASSERT_EQ(list.Parse("b"), 0);
  EXPECT_EQ(Describe(list.m_files), Strings{"b"});
  EXPECT_TRUE(list.m_folders.IsEmpty());
}

TEST(MskFilePath, SetSplitsIntoSegments) {
  // The name is added behind a slash, so "a/" with "n" gives a, an empty segment and n, while "a/"
  // alone drops the empty end. For "/" nothing remains after the root mark, so only the name
  // becomes a segment.
  struct Case {
    const char* mask;
    const char* name;
    const char* described;
  } cases[] = {
      {"sub/*.txt", "", "sub|*.txt"}, {"/bin", "", "/bin"},   {"a//b", "", "a||b"},
      {"a/", "", "a"},                {"x/y", "n", "x|y|n"},  {"", "n", "n"},
      {"", "", ""},                   {"/", "", "/"},         {"a/", "n", "a||n"},
      {"/", "n", "/n"},
  };
  for (const auto& c : cases) {
    CMskFilePath path;
    path.Set(c.mask, c.name, 1);
    EXPECT_EQ(Describe(path), c.described) << c.mask << " + " << c.name;
    for (const CMskFile& segment : path.m_segments) {
      EXPECT_EQ(segment.m_bWild, 1);
      EXPECT_EQ(segment.m_wild.Pattern(), segment.m_strText);
    }
  }
}

TEST(WildCard, MatchesByteWise) {
  // A star takes any run, even none, and "#" exactly one digit, so a literal "#" in a name does
  // not fit it. The text before the first star and after the last must not overlap: "ab*ba" needs
  // four bytes, so aba fails and abba matches.
  struct Case {
    const char* pattern;
    const char* name;
    int expected;
  } cases[] = {
      {"*", "README", 1},         {"*", "", 1},
      {"*.*", "README", 0},       {"*.*", "a.txt", 1},         {"*.*", ".", 1},
      {"a*b*c", "abc", 1},        {"a*b*c", "aXbYc", 1},       {"a*b*c", "acb", 0},
      {"a*b*c", "abcc", 1},       {"a*b*c", "ab", 0},
      {"file##.log", "file01.log", 1}, {"file##.log", "file1a.log", 0},
      {"file##.log", "file#1.log", 0},
      {"A.TXT", "a.txt", 1},      {"a.txt", "A.TXT", 1},       {"a.txt", "a.txt.bak", 0},
      {"a", "ab", 0},             {"ab", "a", 0},              {"", "", 1},
      {"", "a", 0},               {"a*a", "a", 0},             {"ab*ba", "aba", 0},
      {"ab*ba", "abba", 1},       {"*.txt", "x.txt.bak", 0},   {"*a*", "bab", 1},
      {"*a*", "bbb", 0},          {"**", "x", 1},              {"a**b", "ab", 1},
      {"#", "1", 1},              {"#", "a", 0},               {"#", "#", 0},
      {"a?c", "abc", 1},          {"a?c", "ac", 0},
      // Multibyte letters are compared exactly; only a-z fold.
      {"ａ", "Ａ", 0},            {"予定*", "予定表.txt", 1},  {"*表", "予定表", 1},
      {"é", "É", 0},
      {"*\xE3", "a\xE3", 1},      {"*\xE3", "a\xE4", 0},       {"\xff*", "\xffz", 1},
      // Names with blanks, quotes, "<", "#" and line breaks are plain bytes.
      {"*.txt", "a b\"<#\n.txt", 1}, {"a b", "A B", 1},        {"x\ny", "x\ny", 1},
  };
  for (const auto& c : cases) {
    CWildCard wild;
    wild.SetPattern(c.pattern, 0);
    EXPECT_EQ(wild.Match(c.name), c.expected) << c.pattern << " ~ " << c.name;
  }
}

TEST(WildCard, CountsPiecesAndHonoursTheCaseFlag) {
  CWildCard wild;
  wild.SetPattern("", 0);
  EXPECT_EQ(wild.PieceCount(), 0);
  wild.SetPattern("a*b*", 0);
  // Two stars cut "a*b*" into a, b and an empty end, which is counted as well.
  EXPECT_EQ(wild.PieceCount(), 3);
  // With 1 as the second argument case matters; with 0 the letters a-z are folded.
  wild.SetPattern("A*", 1);
  EXPECT_EQ(wild.Match("abc"), 0);
  EXPECT_EQ(wild.Match("Abc"), 1);
}

// One question: which masks, which path, which list, and the answers by the whole path
// and by its leading segments.
struct SMatchCase {
  const char* masks;
  const char* rel;
  const char* name;
  int list;
  // Expected answers for kMatchWhole and kMatchPrefix, in that order.
  int full;
  int prefix;
};

void ExpectMatches(const SMatchCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const SMatchCase& c = cases[i];
    CMskList list;
    // A failed assertion leaves only this helper, not the calling test, and the remaining cases of
    // the table are skipped.
    ASSERT_EQ(list.Parse(c.masks), 0) << c.masks;
    const std::string what = std::string(c.masks) + " ? " + c.rel + " / " + c.name;
    EXPECT_EQ(list.Match(c.rel, c.name, c.list, 0, kMatchWhole), c.full) << what;
    EXPECT_EQ(list.Match(c.rel, c.name, c.list, 0, kMatchPrefix), c.prefix) << what;
  }
}

TEST(MskList, FolderMasks) {
  // A whole match must end at the path's last segment, so an unrooted "bin/" fits x/y/bin, while a
  // rooted mask must also start at the first. A prefix match starts at the front and compares as
  // many segments as both sides have: "/a/b/c/" accepts a/b above it and a/b/c/d below it, but not
  // a/x.
  const SMatchCase cases[] = {
      {"bin/", "", "bin", kFolderMasks, 1, 1},
      {"bin/", "x", "bin", kFolderMasks, 1, 0},
      {"bin/", "x/y", "bin", kFolderMasks, 1, 0},
      {"bin/", "", "binx", kFolderMasks, 0, 0},
      {"bin/", "bin", "x", kFolderMasks, 0, 1},
      {"bin/", "x/BIN", "", kFolderMasks, 1, 0},  // a name of "" asks about rel itself
      {"/bin/", "", "bin", kFolderMasks, 1, 1},
      {"/bin/", "x", "bin", kFolderMasks, 0, 0},
      {"/a/b/c/", "", "a", kFolderMasks, 0, 1},   // on the way down
      {"/a/b/c/", "a", "b", kFolderMasks, 0, 1},
      {"/a/b/c/", "a/b", "c", kFolderMasks, 1, 1},
      {"/a/b/c/", "a/b/c", "d", kFolderMasks, 0, 1},  // below
      {"/a/b/c/", "a", "x", kFolderMasks, 0, 0},
      {"/a/b/c/", "", "b", kFolderMasks, 0, 0},
      {"\"My Documents/\"", "u", "my documents", kFolderMasks, 1, 0},
      // Folder masks say nothing about files, and the other way round.
      {"bin/", "", "bin", kFileMasks, 0, 0},
      {"*.txt", "", "a.txt", kFolderMasks, 0, 0},
  };
  ExpectMatches(cases, std::size(cases));
}

TEST(MskList, FileMasks) {
  const SMatchCase cases[] = {
      {"*.txt", "a/b/c", "x.TXT", kFileMasks, 1, 0},
      {"*.txt", "", "x.TXT", kFileMasks, 1, 1},
      {"*.txt", "", "x.doc", kFileMasks, 0, 0},
      {"sub/*.txt", "sub", "a.txt", kFileMasks, 1, 1},
      {"sub/*.txt", "x/sub", "a.txt", kFileMasks, 1, 0},
      {"sub/*.txt", "", "a.txt", kFileMasks, 0, 0},
      {"sub/*.txt", "sub/x", "a.txt", kFileMasks, 0, 0},
      {"/sub/*.txt", "sub", "a.txt", kFileMasks, 1, 1},
      {"/sub/*.txt", "x/sub", "a.txt", kFileMasks, 0, 0},
      {"/*.txt", "", "a.txt", kFileMasks, 1, 1},
      {"/*.txt", "x", "a.txt", kFileMasks, 0, 0},
      {"*.doc *.txt", "", "a.txt", kFileMasks, 1, 1},
      {"a#.txt", "", "a1.txt", kFileMasks, 1, 1},
      {"a#.txt", "", "ab.txt", kFileMasks, 0, 0},
      {"a#.txt", "", "a#.txt", kFileMasks, 0, 0},
      {"A.TXT", "", "a.txt", kFileMasks, 1, 1},
      {"予定表", "", "予定表", kFileMasks, 1, 1},
      {"\"a b.txt\"", "x y", "a b.txt", kFileMasks, 1, 0},
      {"sub/x*", "\xff\xfe/sub", "x\xe3", kFileMasks, 1, 0},
      {"*", "d\n\"<#", "\xe3\x81", kFileMasks, 1, 1},
  };
  ExpectMatches(cases, std::size(cases));
}

TEST(MskList, DefaultsWhereNothingIsCompared) {
  CMskList empty;
  // The fourth argument is the default, returned unchanged when the list asked about is empty.
  EXPECT_EQ(empty.Match("a", "b", kFileMasks, 1, kMatchWhole), 1);
  EXPECT_EQ(empty.Match("a", "b", kFileMasks, 0, kMatchWhole), 0);
  EXPECT_EQ(empty.Match("a", "b", kFolderMasks, 1, kMatchPrefix), 1);
  CMskList list;
  ASSERT_EQ(list.Parse("*.txt bin/"), 0);
  // The root itself has no segments: every mask gives the default.
  EXPECT_EQ(list.Match("", "", kFolderMasks, 1, kMatchWhole), 1);
  EXPECT_EQ(list.Match("", "", kFolderMasks, 0, kMatchWhole), 0);
  // The file list is not empty, so the default does not apply to a name.
  EXPECT_EQ(list.Match("", "a.doc", kFileMasks, 1, kMatchWhole), 0);
  // A mask without segments matches by default too.
  CMskFilePath bare;
  bare.Set("", "", 1);
  EXPECT_EQ(bare.MatchFull("a", "b", 1), 1);
  EXPECT_EQ(bare.MatchPrefix("a", "b", 0), 0);
}

TEST(MskList, AllRooted) {
  // Only folder masks count here: "/a/ *.txt" gives 1 despite its unrooted file mask, and a list
  // without folder masks gives 0.
  struct Case {
    const char* masks;
    int rooted;
  } cases[] = {
      {"/a/ /b/", 1}, {"/a/ b/", 0}, {"*.txt", 0}, {"/a/ *.txt", 1}, {"", 0},
  };
  for (const auto& c : cases) {
    CMskList list;
    ASSERT_EQ(list.Parse(c.masks), 0);
    EXPECT_EQ(list.AllRooted(), c.rooted) << c.masks;
  }
}

TEST(MskList, DeepPathsMatchLikeShallowOnes) {
  std::string rel;
  for (int i = 0; i < 40; ++i) rel += (i ? "/d" : "d") + std::to_string(i);
  CMskList list;
  ASSERT_EQ(list.Parse("d38/d39/ /d0/d1/"), 0);
  EXPECT_EQ(list.Match(rel, "", kFolderMasks, 0, kMatchWhole), 1);  // by its last two folders
  // The last two segments are now d39 and x, so "d38/d39/" no longer fits, and "/d0/d1/" covers
  // only the first 2 of 41 segments.
  EXPECT_EQ(list.Match(rel, "x", kFolderMasks, 0, kMatchWhole), 0);
  EXPECT_EQ(list.Match(rel, "x", kFolderMasks, 0, kMatchPrefix), 1);  // below /d0/d1
  CMskFilePath deep;
  // The mask has 41 segments, 40 folders and the file part, so one more folder in the path makes
  // the whole match fail.
  deep.Set("/" + rel + "/*.txt", "", 1);
  EXPECT_EQ(deep.MatchFull(rel, "a.txt", 0), 1);
  EXPECT_EQ(deep.MatchFull(rel, "a.doc", 0), 0);
  EXPECT_EQ(deep.MatchFull(rel + "/e", "a.txt", 0), 0);
}

TEST(MskFilePath, PlainSegmentsCompareWithoutCase) {
  CMskFilePath plain;
  plain.Set("Sub/A*.TXT", "", 0);
  // With 0 as the third argument the star is an ordinary character: "A*.TXT" fits a*.txt but not
  // ab.txt.
  EXPECT_EQ(plain.m_segments[1].m_bWild, 0);
  EXPECT_EQ(plain.MatchFull("x/sub", "a*.txt", 0), 1);
  EXPECT_EQ(plain.MatchFull("x/sub", "ab.txt", 0), 0);
}

}  // namespace
}  // namespace ostrivane
