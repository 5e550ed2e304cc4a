/*
 * Checks the conversions between UTF-8, CP932 and UTF-16LE and the choice of encoding for a text
 * file. Each conversion returns whether it succeeded and puts its result in the second argument.
 */
#include "platform/encoding.h"

#include <gtest/gtest.h>

namespace ostrivane {
namespace {

TEST(Cp932, ByteFiveCMapsToTheBackslash) {
  std::string utf8;
  ASSERT_TRUE(Cp932ToUtf8("C:\x5Cwork", utf8));
  EXPECT_EQ(utf8, "C:\\work");
  std::string cp932;
  ASSERT_TRUE(Utf8ToCp932("a\\b", cp932));
  // The literal is split because "\x5Cb" would be read as one longer hex escape.
  EXPECT_EQ(cp932, "a\x5C" "b");
}

TEST(Cp932, JapaneseTextRoundTripsIncludingHalfWidthKatakana) {
  const std::string text = "ｺﾋﾟｰ元ﾌｫﾙﾀﾞ 予定表 ソフト「」";
  std::string cp932;
  ASSERT_TRUE(RoundTripsThroughCp932(text, cp932));
  // Half-width katakana are single bytes in CP932; 表 has the trail byte 0x5C.
  EXPECT_EQ(static_cast<unsigned char>(cp932[0]), 0xBA);
  std::string table;
  ASSERT_TRUE(Utf8ToCp932("表", table));
  EXPECT_EQ(table, "\x95\x5C");
  std::string back;
  ASSERT_TRUE(Cp932ToUtf8(cp932, back));
  EXPECT_EQ(back, text);
}

TEST(Cp932, TextOutsideTheCodePageDoesNotRoundTrip) {
  std::string cp932;
  EXPECT_FALSE(RoundTripsThroughCp932("Ελληνικά", cp932));
  EXPECT_FALSE(RoundTripsThroughCp932("\xFF\xFE", cp932));  // not UTF-8 at all
}

TEST(Utf16, ConvertsBothWays) {
  std::string utf16;
  ASSERT_TRUE(Utf8ToUtf16Le("aé表", utf16));
  // The length is given because the text contains zero bytes. The low byte comes first, so 表,
  // U+8868, is 68 88.
  EXPECT_EQ(utf16, std::string("a\0\xE9\0\x68\x88", 6));
  std::string utf8;
  ASSERT_TRUE(Utf16LeToUtf8(utf16, utf8));
  EXPECT_EQ(utf8, "aé表");
  EXPECT_FALSE(Utf16LeToUtf8(std::string("\x00\xD8", 2), utf8));  // a lone surrogate
}

TEST(DecodeTextFile, ReadsCp932WhenTheBytesAreNotUtf8) {
  EXPECT_EQ(DecodeTextFile("plain"), "plain");
  EXPECT_EQ(DecodeTextFile("表"), "表");
  // 0x95 cannot start a UTF-8 character, so these bytes are read as CP932.
  EXPECT_EQ(DecodeTextFile("\x95\x5C"), "表");
}

}  // namespace
}  // namespace ostrivane
