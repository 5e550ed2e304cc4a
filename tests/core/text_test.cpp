/*
 * Pins how the text helpers treat UTF-8 at the byte level: how a byte is classed, what happens to
 * malformed input, and how searching, folding, trimming and cutting act around multi-byte
 * characters. The tests share no state. StripTrailingBackslash, MakeUpper and CutToBytes change
 * the string passed in, while Trim returns its result.
 */
#include "core/text.h"

#include <gtest/gtest.h>

namespace ostrivane {
namespace {

// "表" is E8 A1 A8; "ｱ" (half-width katakana) is EF BD B1.
TEST(ByteClass, ClassifiesUtf8LeadAndTrailBytes) {
  const std::string text = "a表b";
  EXPECT_EQ(ByteClassAt(text, 0), kSingleByte);
  EXPECT_EQ(ByteClassAt(text, 1), kLeadByte);
  EXPECT_EQ(ByteClassAt(text, 2), kTrailByte);
  EXPECT_EQ(ByteClassAt(text, 3), kTrailByte);
  EXPECT_EQ(ByteClassAt(text, 4), kSingleByte);
}

TEST(ByteClass, StrayBytesAreCharactersOfTheirOwn) {
  // A lead byte without its continuation, a lone continuation byte, a Latin-1 name.
  const std::string text = "\xE8/\x80x\xE9t\xE9";
  // E8 meets '/' and the last E9 meets the end of the string, so neither starts a sequence; a loop
  // stepping by character length still advances one byte here.
  for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(ByteClassAt(text, i), kSingleByte) << i;
  EXPECT_EQ(CharLengthAt(text, 0), 1u);
  EXPECT_FALSE(IsValidUtf8(text));
  EXPECT_TRUE(IsValidUtf8("予定表ｱｲｳ"));
  // Overlong forms and surrogates are not valid sequences.
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));
  // ED A0 80 would decode to U+D800, a surrogate.
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));
}

TEST(StripTrailingBackslash, RemovesOneSeparatorButNeverTheRoot) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"/data/", "/data"}, {"/data", "/data"}, {"/", "/"}, {"", ""}, {"a//", "a/"}, {"/表", "/表"},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    StripTrailingBackslash(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(FindOneOf, MatchesWholeCharactersOnly) {
  EXPECT_EQ(FindOneOf("abc|d", "/,;*?\"<>|"), 3);
  EXPECT_EQ(FindOneOf("予定表", "/,;*?\"<>|"), -1);
  // The result is a byte offset: x takes byte 0, so the match starts at 1.
  EXPECT_EQ(FindOneOf("x表y", "表"), 1);
  EXPECT_EQ(FindOneOf("", "abc"), -1);
}

TEST(MakeUpper, ChangesOnlyAsciiLetters) {
  std::string text = "Report.doc 表ｱ\xE9";
  MakeUpper(text);
  EXPECT_EQ(text, "REPORT.DOC 表ｱ\xE9");
}

TEST(CompareNoCase, FoldsOnlyAToZ) {
  EXPECT_EQ(CompareNoCase("README.txt", "Readme.TXT"), 0);
  EXPECT_LT(CompareNoCase("_data", "abc"), 0);  // 0x5F sorts below folded letters
  EXPECT_LT(CompareNoCase("abc", "abcd"), 0);
  EXPECT_GT(CompareNoCase("Zeta", "alpha"), 0);
  EXPECT_NE(CompareNoCase("\xC3\xA9", "\xC3\x89"), 0);  // é and É differ
  EXPECT_TRUE(EqualsNoCase("C:/Work", "c:/work"));
  EXPECT_NE(CompareExact("a", "A"), 0);
  EXPECT_LT(CompareExact("A", "a"), 0);
}

TEST(Trim, RemovesWhiteSpaceAndOptionallyWideBlanks) {
  EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
  // Splitting the literal stops \x80 from taking the following a as another hex digit.
  EXPECT_EQ(Trim("\xE3\x80\x80" "a" "\xE3\x80\x80"), "\xE3\x80\x80" "a" "\xE3\x80\x80");
  EXPECT_EQ(Trim(" \xE3\x80\x80 a \xE3\x80\x80 ", true), "a");
  EXPECT_EQ(Trim(" \xE3\x80\x80 ", true), "");
}

TEST(CutToBytes, NeverSplitsACharacter) {
  std::string text = "ab表";  // 2 + 3 bytes
  // Byte 4 falls inside 表, which fills bytes 2 to 4, so the cut moves back to 2.
  CutToBytes(text, 4);
  EXPECT_EQ(text, "ab");
  text = "ab表";
  CutToBytes(text, 5);
  EXPECT_EQ(text, "ab表");
  text = "abc";
  CutToBytes(text, 0);
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace ostrivane
