/*
 * Checks which characters each kind of input field refuses and how the refusal is worded.
 * CheckForbiddenChars returns an empty string for acceptable text, so the first test looks at
 * emptiness alone, while the second fixes the sets and the full messages.
 */
#include "core/forbidden_chars.h"

#include <gtest/gtest.h>

namespace ostrivane {
namespace {

using E = EForbiddenField;

// Two fields depart from the folders' set: the mask allows "*", and the archive name also refuses
// "/" and ":".
TEST(ForbiddenChars, EachFieldRefusesItsOwnSet) {
  struct Case { E field; const char* text; bool fails; } cases[] = {
      {E::kSourceFolder, "/home/user/data", false},
      {E::kSourceFolder, "/mnt/c:/予定表", false},  // ":" is allowed in folders
      {E::kSourceFolder, "/data/*", true},
      {E::kSourceFolder, "/data/?", true},
      {E::kSourceFolder, "C:\\data", true},  // "\\" is no separator here
      {E::kDestFolder, "/backup/a;b", true},
      {E::kDestFolder, "/backup/\"x\"", true},
      {E::kDestFolder, "/backup/日本語", false},
      {E::kMask, "*.txt", false},  // "*" is the mask's wildcard
      {E::kMask, "/sub/*.txt", false},
      {E::kMask, "file?.txt", true},
      {E::kMask, "a|b", true},
      {E::kArchiveName, "backup-2024", false},
      {E::kArchiveName, "a:b", true},
      {E::kArchiveName, "a/b", true},
      {E::kArchiveName, "a\\b", true},
      {E::kArchiveName, "a*b", true},
      {E::kArchiveName, "表ｱ", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(!CheckForbiddenChars(c.field, c.text, "label").empty(), c.fails) << c.text;
  }
}

TEST(ForbiddenChars, MessageShowsTheWholeSetAndTheText) {
  EXPECT_EQ(ForbiddenChars(E::kSourceFolder), "\\,;*?\"<>|");
  EXPECT_EQ(ForbiddenChars(E::kDestFolder), "\\,;*?\"<>|");
  EXPECT_EQ(ForbiddenChars(E::kMask), "\\,;?\"<>|");
  EXPECT_EQ(ForbiddenChars(E::kArchiveName), "\\/:,;*?\"<>|");
  EXPECT_EQ(CheckForbiddenChars(E::kSourceFolder, "/a*"),
            "ｺﾋﾟｰ元ﾌｫﾙﾀﾞに利用できない文字「 \\,;*?\"<>| 」が含まれています\n/a*");
  EXPECT_EQ(CheckForbiddenChars(E::kDestFolder, "/b<"),
            "ｺﾋﾟｰ先ﾌｫﾙﾀﾞに利用できない文字「 \\,;*?\"<>| 」が含まれています\n/b<");
  // The mask's message starts with the label passed in, followed by a space; the other calls here
  // pass no label and the message names the field itself.
  EXPECT_EQ(CheckForbiddenChars(E::kMask, "x?.txt", "コピーするファイル"),
            "コピーするファイル に利用できない文字「 \\,;?\"<>| 」が含まれています\nx?.txt");
  // The "%s" must come back as typed, so the text must not be used as a printf format.
  EXPECT_EQ(CheckForbiddenChars(E::kArchiveName, "a:b%s"),
            "圧縮ﾌｧｲﾙ名に利用できない文字「 \\/:,;*?\"<>| 」が含まれています\na:b%s");
}

}  // namespace
}  // namespace ostrivane
