#pragma once
// Where the running program lives and where it keeps its own files.
#include <string>

namespace ostrivane {

// Full path of the running executable (/proc/self/exe), and its folder without a
// trailing "/" (plug-ins, the archiver library and the help are found there).
std::string ExecutablePath();
std::string ExecutableFolder();
// The folder of the program's plug-ins and archiver library: the program's folder, or
// for a program installed in <prefix>/bin, <prefix>/lib/ostrivane when that exists.
std::string ProgramLibraryFolder();
// The executable's file name without folder and extension.
std::string ExecutableTitle();

// The folder for the files the program keeps next to itself (OSTRIVANE.INI,
// defaultprm.cfg, the debug trace, log place 4, work folder kind 2):
// $OSTRIVANE_HOME when set; else the program's folder when it is writable (a portable
// install, the build tree); else $XDG_CONFIG_HOME/ostrivane (or ~/.config/ostrivane),
// created on demand. Never ends in "/" (unless it is "/").
std::string SettingsFolder();

// $TMPDIR, else /tmp, without a trailing "/".
std::string TempFolder();

// The folder the program treats as the system's folder (where system sounds live).
std::string SystemFolder();

// The process's current folder.
std::string CurrentFolder();

// The value of an environment variable, empty when unset.
std::string EnvironmentValue(const char* name);

}  // namespace ostrivane
