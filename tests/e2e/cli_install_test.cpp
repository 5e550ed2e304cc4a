// ostrivane-cli as `cmake --install` lays it out: the program, its manual page, its bash
// completion and the systemd user units. The manual page must render cleanly and the
// completion must offer what the installed program knows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/cli_workspace.h"

namespace ostrivane {
namespace {

using test::CProgramResult;
using test::RunCliProgram;
using test::RunProgram;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// A program found on PATH, or empty.
std::string OnPath(const std::string& name) {
  const CProgramResult found = RunProgram("/bin/sh", {"-c", "command -v \"$0\"", name});
  return found.status == 0 ? Lines(found.out).at(0) : std::string();
}

// The commands of a help text: the first word of each line indented by two blanks.
std::vector<std::string> HelpCommands(const std::string& help) {
  std::vector<std::string> commands;
  for (const std::string& line : Lines(help)) {
    if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] >= 'a' && line[2] <= 'z') {
      commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
  }
  return commands;
}

// The options a help text names: every "--" and the letters and hyphens after it.
std::vector<std::string> HelpOptions(const std::string& help) {
  std::vector<std::string> options;
  for (size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
    size_t end = at + 2;
    while (end < help.size() && ((help[end] >= 'a' && help[end] <= 'z') || help[end] == '-')) ++end;
    if (end > at + 2) options.push_back(help.substr(at, end - at));
  }
  return options;
}

// Installs the build into a fresh folder (with DESTDIR, so nothing outside it is
// touched) under the prefix /usr.
class CliInstall : public testing::Test, protected test::CCliWorkspace {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("OSTRIVANE_BIN");
    ASSERT_NE(bin, nullptr) << "OSTRIVANE_BIN names the build's bin folder";
    const std::string build = std::string(bin).substr(0, std::string(bin).rfind('/'));
    const CProgramResult installed = RunProgram("/usr/bin/env", {"cmake", "--install", build, "--prefix", "/usr"},
                                                {{"DESTDIR", m_root}});
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
  }

  // Runs the installed program's completion for the words after the program name (the
  // last one is the word being completed) and returns what it offers.
  std::vector<std::string> Complete(const std::vector<std::string>& words) const {
    const char* script =
        "source \"$0\" || exit 9\n"
        "complete -p ostrivane-cli >/dev/null || exit 8\n"
        "COMP_WORDS=(ostrivane-cli \"$@\"); COMP_CWORD=$#\n"
        "COMP_LINE=\"${COMP_WORDS[*]}\"; COMP_POINT=${#COMP_LINE}\n"
        "_ostrivane_cli 2>/dev/null\n"
        "((${#COMPREPLY[@]} == 0)) || printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    std::vector<std::string> args = {"-c", script, m_usr + "/share/bash-completion/completions/ostrivane-cli"};
    args.insert(args.end(), words.begin(), words.end());
    const CProgramResult result = RunProgram(
        "/bin/bash", args, {{"PATH", m_usr + "/bin:/usr/bin:/bin"}, {"OSTRIVANE_HOME", m_home}});
    EXPECT_EQ(result.status, 0) << result.err;
    return Lines(result.out);
  }

  // The names of a section of the installed program's `fields`, each followed by suffix.
  std::vector<std::string> FieldNames(const std::string& section, const std::string& suffix) const {
    const CProgramResult fields = RunProgram(m_usr + "/bin/ostrivane-cli", {"fields"}, {{"OSTRIVANE_HOME", m_home}});
    EXPECT_EQ(fields.status, 0) << fields.err;
    std::vector<std::string> names;
    std::string current;
    for (const std::string& line : Lines(fields.out)) {
      if (!line.empty() && line[0] == '[') {
        current = line;
      } else if (section.empty() || current == "[" + section + "]") {
        names.push_back(line.substr(0, line.find('\t')) + suffix);
      }
    }
    return names;
  }

  const std::string m_root = m_dir / "root";
  const std::string m_usr = m_root + "/usr";
};

TEST_F(CliInstall, InstallsTheProgramItsManualItsCompletionAndTheUnits) {
  for (const char* file : {"/bin/ostrivane-cli", "/share/man/man1/ostrivane-cli.1",
                           "/share/bash-completion/completions/ostrivane-cli", "/lib/systemd/user/ostrivane-run@.service",
                           "/lib/systemd/user/ostrivane-run@.timer", "/lib/systemd/user/ostrivane-report@.service"}) {
    EXPECT_TRUE(Exists(m_usr + file)) << file;
  }
  const CProgramResult version = RunProgram(m_usr + "/bin/ostrivane-cli", {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("ostrivane-cli ", 0), 0u) << version.out;
}

// The check needs groff (Debian: groff-base, which man-db depends on).
TEST_F(CliInstall, TheManualRendersWithoutWarnings) {
  const std::string groff = OnPath("groff");
  if (groff.empty()) GTEST_SKIP() << "groff is not installed (Debian package groff-base)";
  const std::string page = m_usr + "/share/man/man1/ostrivane-cli.1";
  const CProgramResult checked = RunProgram(groff, {"-man", "-ww", "-z", "-Tutf8", page});
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.err, "");
  // Every command and every option the program's help names has its entry.
  const CProgramResult help = RunCliProgram({"--help"});
  const CProgramResult text = RunProgram(groff, {"-man", "-Tutf8", "-P-cbou", page});
  ASSERT_GE(HelpCommands(help.out).size(), 6u) << help.out;
  for (const std::string& command : HelpCommands(help.out)) {
    EXPECT_NE(text.out.find("\n       " + command + " "), std::string::npos) << command;
  }
  for (const std::string& option : HelpOptions(help.out)) {
    EXPECT_NE(text.out.find(option), std::string::npos) << option;
  }
}

TEST_F(CliInstall, TheCompletionOffersTheFieldsOfTheProgram) {
  MakeDocument(m_src, m_dst, {});
  const CProgramResult second = Cli({"add", m_doc, "--src", m_src, "--dst", m_dst});
  ASSERT_EQ(second.status, 0) << second.err;
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> offered;
  } cases[] = {
      {{"set", m_doc, "list", ""}, FieldNames("list", "=")},
      {{"set", m_doc, "2", ""}, FieldNames("item", "=")},
      {{"add", m_doc, "--src", m_src, "--set", ""}, FieldNames("item", "=")},
      {{"fields", ""}, FieldNames("", "")},
      {{"set", m_doc, "1", "m_bDelD"}, {"m_bDelDst=", "m_bDelDstFirst="}},
      {{"set", m_doc, ""}, {"list", "1", "2"}},
      {{"set", m_doc, "1", "m_bDelDst", "=", ""}, {}},
      {{"s"}, {"show", "set"}},
      {{"run", m_doc, "--on-error", "=", ""}, {"skip", "stop"}},
      {{"run", m_doc, "--s"}, {"--single-pass", "--summary=json"}},
      {{"show", m_doc, "--"}, {"--labels"}},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& word : c.words) words += " '" + word + "'";
    EXPECT_EQ(Complete(c.words), c.offered) << words;
  }
  EXPECT_EQ(FieldNames("item", "").size() + FieldNames("list", "").size(), FieldNames("", "").size());
}

}  // namespace
}  // namespace ostrivane
