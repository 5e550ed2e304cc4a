#pragma once
// The characters each kind of input field refuses, and the message that names them.
// "\\" takes the place "/" has on Windows: "/" separates folders here, so it is allowed
// in folder texts and masks, while "\\" (a separator on Windows) is refused so that
// settings stay usable on both systems.
#include <string>
#include <string_view>

namespace ostrivane {

enum class EForbiddenField {
  kSourceFolder,
  kDestFolder,
  kMask,         // one mask of a selection text; its message names the field's label
  kArchiveName,
};

// The forbidden set of the field, exactly as the messages show it.
std::string_view ForbiddenChars(EForbiddenField field);

// Empty when text holds none of the field's forbidden characters (compared character by
// character); else the field's message filled with the whole set and the tested text.
// label is used by the mask message only.
std::string CheckForbiddenChars(EForbiddenField field, std::string_view text,
                                std::string_view label = {});

}  // namespace ostrivane
