/*
 * Checks the text of an input field against the characters that field does not allow and builds
 * the Japanese message for the user. ForbiddenChars picks the set, CheckForbiddenChars searches
 * the text for it, and an empty result means nothing was found.
 */
#include "core/forbidden_chars.h"

#include "core/str_format.h"
#include "core/text.h"

namespace ostrivane {
namespace {

constexpr const char* kFolderChars = "\\,;*?\"<>|";
// Unlike the folder set this leaves out "*", so a mask can hold wildcards such as "*.txt".
constexpr const char* kMaskChars = "\\,;?\"<>|";
constexpr const char* kArchiveNameChars = "\\/:,;*?\"<>|";

constexpr const char* kSourceFolderMessage =
    "ｺﾋﾟｰ元ﾌｫﾙﾀﾞに利用できない文字「 %s 」が含まれています\n%s";
constexpr const char* kDestFolderMessage =
    "ｺﾋﾟｰ先ﾌｫﾙﾀﾞに利用できない文字「 %s 」が含まれています\n%s";
// The only message that takes the label, and it comes first, so the argument order differs from
// the others.
constexpr const char* kMaskMessage = "%s に利用できない文字「 %s 」が含まれています\n%s";
constexpr const char* kArchiveNameMessage =
    "圧縮ﾌｧｲﾙ名に利用できない文字「 %s 」が含まれています\n%s";

}  // namespace

std::string_view ForbiddenChars(EForbiddenField field) {
  switch (field) {
    case EForbiddenField::kSourceFolder:
    case EForbiddenField::kDestFolder:
      return kFolderChars;
    case EForbiddenField::kMask:
      return kMaskChars;
    case EForbiddenField::kArchiveName:
      return kArchiveNameChars;
  }
  return kArchiveNameChars;
}

std::string CheckForbiddenChars(EForbiddenField field, std::string_view text,
                                std::string_view label) {
  const std::string_view set = ForbiddenChars(field);
  if (FindOneOf(text, set) < 0) return std::string();
  const std::string tested(text);
  const std::string name(label);
  switch (field) {
    case EForbiddenField::kSourceFolder:
      // The message lists the whole forbidden set, not just the character found. Passing
      // set.data() to %s relies on the set being a complete, null-terminated literal.
      return StrPrintf(kSourceFolderMessage, set.data(), tested.c_str());
    case EForbiddenField::kDestFolder:
      return StrPrintf(kDestFolderMessage, set.data(), tested.c_str());
    case EForbiddenField::kMask:
      return StrPrintf(kMaskMessage, name.c_str(), set.data(), tested.c_str());
    case EForbiddenField::kArchiveName:
      return StrPrintf(kArchiveNameMessage, set.data(), tested.c_str());
  }
  return std::string();
}

}  // namespace ostrivane
