/*
 * Turns an argument list into one command call and an exit status. The first word picks the path:
 * help and version are answered here, and any other word is looked up in a constant table whose
 * rows pair a name with a function. The matching function gets the remaining words and the output
 * stream, some also the error stream, and the status it returns is passed on unchanged. Commands
 * can also give up by throwing: the exception ends here as one line on the error stream and the
 * refused status.
 */
#include "cli/cli_app.h"

#include <exception>
#include <ostream>

#include "cli/cmd_history.h"
#include "cli/cmd_run.h"
#include "cli/commands.h"
#include "cli/refusal.h"

namespace ostrivane::cli {
namespace {

// The literals are joined into one string, so every line needs its own \n. The text is kept in
// step by hand: the exit statuses listed near its end must agree with EExitStatus, and a new row
// in kCommands does not show up here by itself. The backslash of \xNN is doubled because a single
// one would start a hex escape and not compile.
constexpr const char* kUsage =
    "Usage: ostrivane-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  new DOC.qvn [--force]\n"
    "      create an empty settings document; an existing file is replaced only with\n"
    "      --force\n"
    "  show DOC.qvn [--labels]\n"
    "      print the document (format below); --labels ends each line with a tab\n"
    "      and the label of the control that edits the field\n"
    "  add DOC.qvn --src S --dst D [--copy T] [--nocopy T] [--ignore T]\n"
    "              [--set FIELD=VALUE]... [--plugin NAME]... [--no-plugin NAME]...\n"
    "      append a copy item at its defaults with the source folder S, the\n"
    "      destination folder D, the files to copy, not to copy and to ignore, and\n"
    "      the fields given; --plugin ticks the plug-in NAME for the item (it takes\n"
    "      part in runs, in the item's order of plug-ins), --no-plugin unticks it\n"
    "  set DOC.qvn N FIELD=VALUE... [--plugin NAME]... [--no-plugin NAME]...\n"
    "      change fields of item N (counted from 1), tick or untick plug-ins\n"
    "  set DOC.qvn list FIELD=VALUE...\n"
    "      change the completion settings of the list\n"
    "  fields [NAME | --names[=item|list]]\n"
    "      list every field: name, type, default, the values an integer or a\n"
    "      switch takes, the label of its control and its values with what they\n"
    "      mean, separated by tabs; with NAME all about one field; with --names\n"
    "      only the names\n"
    "  plugins\n"
    "      list the plug-ins (*.osv) installed beside the program, one per line:\n"
    "      file, title and description, separated by tabs\n"
    "  run DOC.qvn [--test] [--reverse] [--yes | --no] [--create-missing]\n"
    "              [--on-error=skip|stop] [--quiet] [--progress] [--single-pass]\n"
    "              [--open-logs] [--summary=json]\n"
    "      run the copy list: every item in order, as the desktop program's start\n"
    "      command does; the totals go to standard output; messages, questions, the\n"
    "      line of each failure (the first 20) and the paths of the result logs go\n"
    "      to standard error, and a run that stops says why, where and what it had\n"
    "      done\n"
    "        --test            compare, count and log, change nothing\n"
    "        --reverse         copy from the destination folders to the source folders\n"
    "        --yes, --no       how the overwrite and delete confirmations are answered\n"
    "                          when standard input is not a terminal (default --no);\n"
    "                          on a terminal they are asked\n"
    "        --create-missing  answer yes when asked whether to create a missing\n"
    "                          folder (a source folder, a log folder) and standard\n"
    "                          input is not a terminal; without it the answer is no\n"
    "        --on-error        the answer to a failure of an item whose error policy is\n"
    "                          to ask, when standard input is not a terminal: skip the\n"
    "                          file and go on (default), or stop the run\n"
    "        --quiet           no progress line, notices, bell or completion actions\n"
    "        --progress        draw the progress line also when standard error is not\n"
    "                          a terminal (on a terminal it is drawn unless --quiet)\n"
    "        --single-pass     read and copy each folder at once, without counting the\n"
    "                          tree first (also when DlgshowProgress=0 in OSTRIVANE.INI)\n"
    "        --open-logs       start the program each log names (else only its path is\n"
    "                          printed)\n"
    "        --summary=json    print the result as one JSON object on standard output\n"
    "                          instead of the lines of totals\n"
    "  generations DOC.qvn N\n"
    "      list the generations item N keeps (m_bDiff=1), oldest first, one per line:\n"
    "      number, date-time and comment, separated by tabs\n"
    "  restore DOC.qvn N GEN DIR\n"
    "      rebuild the state of generation GEN of item N into the existing folder DIR:\n"
    "      generations 000 to GEN are applied in order over what DIR holds; the first\n"
    "      failure ends the restore\n"
    "      Both also read items that pack (m_bPack=1): the archive is unpacked into a\n"
    "      work folder of their own and only read; without the archive there is\n"
    "      nothing to list\n"
    "  --version        print the program's version\n"
    "  --help           print this help\n"
    "\n"
    "Fields are named as in the program (m_bDelDst, m_strSrcDir); `fields' lists them.\n"
    "Values: a switch is 0 or 1; an integer is a whole number, or 0x and hex digits\n"
    "(attribute masks), among the values `fields' shows for it; a date-time is\n"
    "YYYY/MM/DD HH:MM:SS; a text is taken as it is; a folder is stored as a full path\n"
    "(a relative one against the current folder, ~/ against the home folder) unless it\n"
    "begins with a token (<) or is C:, which stands for the home folder.\n"
    "\n"
    "show prints one NAME=VALUE line per field, in the order the document stores them:\n"
    "  [document]           m_dtLastRun (the last completed run) and items (their count)\n"
    "  [list]               the completion settings\n"
    "  [item 1], [item 2]   each item: its texts, its options, then m_pgin (the number\n"
    "                       of plug-ins) and per plug-in m_pgin[K].m_strName and\n"
    "                       m_pgin[K].m_bEnabled\n"
    "Date-times read YYYY/MM/DD HH:MM:SS, or ----/--/-- --:--:-- when not set; texts are\n"
    "printed as they are, except that a control character (a line break) is written\n"
    "as \\xNN.\n"
    "\n"
    "new, add and set write the document only when every argument is valid.\n"
    "Exit status:\n"
    "  0  everything was done\n"
    "  1  the run stopped: a stop answer, error policy \"stop\", or a signal\n"
    "  2  refused before it started: bad arguments, a document that cannot be read\n"
    "     or written, a failed check before the run\n"
    "  3  the run went to its end, but some files or folders failed and were\n"
    "     skipped\n"
    "The reason for a status other than 0 goes to standard error.\n";

using CCommand = int (*)(const CArgs&, std::ostream&);
// A command that also talks on standard error while it works.
using CTalkingCommand = int (*)(const CArgs&, std::ostream&, std::ostream&);

// One row of the command table. Exactly one of the two function pointers must be set: RunCli calls
// run when it is not null and otherwise calls talk without testing it, so a row with neither would
// call a null pointer.
struct CCommandEntry {
  const char* name;
  // A function of this kind gets no error stream; the reason for a refusal reaches standard error
  // when it is thrown and RunCli prints it.
  CCommand run;
  // The default lets a row for a plain command stop after two values, as {"new", CmdNew} does.
  CTalkingCommand talk = nullptr;
};

// Rows for talking commands need the explicit nullptr in second place, as in {"set", nullptr,
// CmdSet}, because the values fill the members in order. The names differ from one another, so the
// order of the rows has no effect. A row named help or version would never be reached, since
// RunCli answers those words before it searches.
constexpr CCommandEntry kCommands[] = {
    {"new", CmdNew},       {"show", CmdShow}, {"add", nullptr, CmdAdd}, {"set", nullptr, CmdSet},
    {"fields", CmdFields}, {"plugins", nullptr, CmdPlugins}, {"run", nullptr, CmdRun},
    {"generations", CmdGenerations}, {"restore", CmdRestore},
};

}  // namespace

// Expects the arguments without the program's name. For example, {"show", "a.qvn", "--labels"}
// finds the row of CmdShow and calls it with {"a.qvn", "--labels"}.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The test for an empty list has to come first, because args[0] does not exist then. Only the
  // first word is looked at: in "show --help" the option is handed to CmdShow.
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    out << kUsage;
    // The same text is printed in both cases, but a call without arguments counts as refused (2),
    // so a script that lost its arguments does not see success.
    return args.empty() ? kExitRefused : kExitOk;
  }
  if (args[0] == "--version" || args[0] == "version") {
    out << "ostrivane-cli " << OSTRIVANE_VERSION << "\n";
    return kExitOk;
  }
  for (const CCommandEntry& command : kCommands) {
    // The comparison is exact and minds case: "Run" does not find "run" and ends as an unknown
    // command.
    if (args[0] != command.name) continue;
    try {
      // The list is not empty at this point, so begin() + 1 is valid; with a command word alone it
      // equals end() and the command gets an empty list.
      const CArgs rest(args.begin() + 1, args.end());
      return command.run ? command.run(rest, out) : command.talk(rest, out, err);
    } catch (const CRefusal& refusal) {
      // Handlers are tried in order, so this one must stay ahead of the general one for a refusal
      // to keep its own format, without the command's name.
      err << "ostrivane-cli: " << refusal.what() << "\n";
    } catch (const std::exception& failure) {
      // The command's name is added because the text of a general exception, such as
      // std::bad_alloc, does not tell what was being done.
      err << "ostrivane-cli: " << args[0] << ": " << failure.what() << "\n";
    }
    // Reached only after one of the handlers, as the try block itself returns.
    return kExitRefused;
  }
  // No row matched. The message quotes the word as typed, and out stays untouched.
  err << "ostrivane-cli: unknown command '" << args[0] << "' (see ostrivane-cli --help)\n";
  return kExitRefused;
}

}  // namespace ostrivane::cli
