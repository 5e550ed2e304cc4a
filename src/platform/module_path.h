#pragma once
// Where a loaded library lives: a plug-in finds the files it ships with (the archiver
// library) beside itself, wherever the program that loaded it is.
#include <string>

namespace ostrivane {

// The folder, without a trailing "/", of the library or program that holds the code or
// data at address; empty when the loader cannot tell.
std::string FolderOfModuleHolding(const void* address);

}  // namespace ostrivane
