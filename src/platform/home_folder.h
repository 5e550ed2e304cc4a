#pragma once
// The user's home folder and the folder texts that stand for it. Documents keep "C:" as
// the default of the move-aside, log and work folders (Windows installations also
// store "C:\"); here that default is the home folder. "~" and a leading "~/" name it
// too, as in a shell.
#include <string>
#include <string_view>

namespace ostrivane {

// $HOME when it is a full path, else empty (the home folder is not known).
std::string HomeFolder();

// True for the stored default "C:" or "C:\" (either letter case).
bool IsHomeDefaultText(std::string_view text);

// text with the home folder in place of the default, of "~" or of a leading "~/"; any
// other text, and every text while the home folder is not known, comes back unchanged.
std::string ExpandHomeFolder(std::string_view text);

}  // namespace ostrivane
