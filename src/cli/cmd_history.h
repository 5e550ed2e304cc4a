#pragma once
// ostrivane-cli generations and restore: what an item's generation store holds, and
// the state of one generation rebuilt into a folder.
#include <iosfwd>
#include <string>
#include <vector>

namespace ostrivane::cli {

// generations DOC.qvn N: one line per generation of item N, oldest first:
// number<TAB>date-time<TAB>comment.
int CmdGenerations(const std::vector<std::string>& args, std::ostream& out);  // throw CRefusal
// restore DOC.qvn N GEN DIR: generations 0 to GEN of item N applied into DIR.
int CmdRestore(const std::vector<std::string>& args, std::ostream& out);  // throw CRefusal

}  // namespace ostrivane::cli
