#pragma once
// The commands of ostrivane-cli that manage copy lists. Each takes the arguments that
// follow its name, writes its result to out and returns the exit status; a command it
// cannot carry out throws CRefusal before it has written anything.
#include <iosfwd>
#include <string>
#include <vector>

namespace ostrivane::cli {

using CArgs = std::vector<std::string>;

int CmdNew(const CArgs& args, std::ostream& out);     // throw CRefusal
// add and set tell on err when the installed plug-ins could not be loaded.
int CmdAdd(const CArgs& args, std::ostream& out, std::ostream& err);  // throw CRefusal
int CmdSet(const CArgs& args, std::ostream& out, std::ostream& err);  // throw CRefusal
int CmdShow(const CArgs& args, std::ostream& out);    // throw CRefusal
int CmdFields(const CArgs& args, std::ostream& out);  // throw CRefusal
// plugins: the plug-ins installed beside the program, one per line: file, title and
// description, separated by tabs. A plug-in that cannot be loaded is told on err.
int CmdPlugins(const CArgs& args, std::ostream& out, std::ostream& err);  // throw CRefusal

}  // namespace ostrivane::cli
