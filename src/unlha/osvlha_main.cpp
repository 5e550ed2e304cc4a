// osvlha: the archiver as a command, so a backup archive can be listed, tested and
// unpacked (or a folder packed) without the program. The arguments are taken as they
// come, so names need no quoting beyond the shell's.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "unlha/commands.h"

namespace {

using ostrivane::unlha::CArchiverError;
using ostrivane::unlha::CCommand;
using ostrivane::unlha::ECommand;

constexpr const char* kUsage =
    "usage: osvlha l ARCHIVE [PATTERN...]          list the entries\n"
    "       osvlha t ARCHIVE [PATTERN...]          test every entry against its CRC\n"
    "       osvlha x ARCHIVE [FOLDER/] [PATTERN...]  unpack (into FOLDER, else here)\n"
    "       osvlha a ARCHIVE FOLDER [PATTERN...]   pack everything below FOLDER\n";

// stat follows links, so a link to a folder counts as one. A path that cannot be looked at counts
// as no folder.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Fills command from the arguments after the program's name; false makes main print the usage and
// return 2.
bool BuildCommand(const std::vector<std::string>& args, CCommand& command) {
  if (args.size() < 2) return false;
  const std::string& verb = args[0];
  command.m_strArchive = args[1];
  size_t next = 2;
  if (verb == "l" || verb == "v") {
    command.m_kind = ECommand::kList;
  } else if (verb == "t") {
    command.m_kind = ECommand::kTest;
  } else if (verb == "x" || verb == "e") {
    command.m_kind = ECommand::kExtract;
    command.m_bExtractCommand = true;
    // A trailing "/" marks the destination even if it does not exist yet; without it, the argument
    // must be an existing folder, else it is the first pattern. In "x a.lzh out/ *.txt" the folder
    // is "out/" and the patterns start at index 3.
    if (next < args.size() && (args[next].back() == '/' || IsFolder(args[next]))) command.m_strFolder = args[next++];
  } else if (verb == "a") {
    if (args.size() < 3) return false;
    command.m_kind = ECommand::kAdd;
    command.m_bRecurse = command.m_bKeepPaths = true;
    command.m_strFolder = args[next++];
  } else {
    return false;
  }
  command.m_arrPatterns.assign(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  CCommand command;
  if (!BuildCommand(args, command)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string out;
  CArchiverError error;
  bool ok = false;
  // An exception leaves ok false and becomes an ordinary error, so it is reported like the others.
  try {
    ok = ostrivane::unlha::RunCommand(command, out, error);
  } catch (const std::exception& failure) {
    error.Set(UNLHA_ERROR_INTERNAL, failure.what());
  }
  // Printed before the result is looked at, so text gathered ahead of a failure still appears; the
  // error itself goes to stderr.
  std::fputs(out.c_str(), stdout);
  if (ok) return 0;
  std::fprintf(stderr, "osvlha: %s (error %X)\n", error.m_strText.c_str(), error.m_nCode);
  return 1;
}
