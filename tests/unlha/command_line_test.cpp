// The command lines the program, the plug-in and people give the archiver.
#include <gtest/gtest.h>

#include "unlha/command_line.h"

namespace ostrivane::unlha {
namespace {

struct CLineCase {
  const char* line;
  ECommand kind;
  bool recurse;
  bool keepPaths;
  const char* archive;
  const char* folder;
  std::vector<std::string> patterns;
};

TEST(CommandLine, ReadsTheLinesItIsGiven) {
  const CLineCase cases[] = {
      // The program's pack and unpack lines, names quoted.
      {R"(a -rxad "/tmp/quopac@1$fd/pac_20240101.LZH" "/home/u/quobk@1$fd/" *.*)", ECommand::kAdd, true, true,
       "/tmp/quopac@1$fd/pac_20240101.LZH", "/home/u/quobk@1$fd/", {"*.*"}},
      {R"(e -rxam "/tmp/work dir/pac.LZH" "/home/u/my backup/")", ECommand::kExtract, true, true,
       "/tmp/work dir/pac.LZH", "/home/u/my backup/", {}},
      // Japanese names and blanks inside quotes.
      {R"(a -rxad "/データ/圧縮 作業/書庫.LZH" "/データ/バックアップ　先/" *.*)", ECommand::kAdd, true, true,
       "/データ/圧縮 作業/書庫.LZH", "/データ/バックアップ　先/", {"*.*"}},
      // The plug-in's line is unquoted; blanks in its names still read as meant.
      {"a -rxad /home/u/pac_Diff.LZH /tmp/work/ *.*", ECommand::kAdd, true, true, "/home/u/pac_Diff.LZH", "/tmp/work/",
       {"*.*"}},
      {"a -rxad /home/u/my files/pac_Diff.LZH /tmp/my work/ *.*", ECommand::kAdd, true, true,
       "/home/u/my files/pac_Diff.LZH", "/tmp/my work/", {"*.*"}},
      // Switch forms: values, case, several words, switches after the names.
      {"X -r2 -x1 arc.lzh out/ a.txt b/*.c", ECommand::kExtract, true, true, "arc.lzh", "out/", {"a.txt", "b/*.c"}},
      {"e -r -x0 arc.lzh", ECommand::kExtract, true, false, "arc.lzh", "", {}},
      {"l arc.lzh -n", ECommand::kList, false, false, "arc.lzh", "", {}},
      {"v \"-odd name.lzh\"", ECommand::kList, false, false, "-odd name.lzh", "", {}},
      {"t backup", ECommand::kTest, false, false, "backup", "", {}},
      {"t backup *.txt", ECommand::kTest, false, false, "backup", "", {"*.txt"}},
      {"  a\t-r  x.LZH  base/  ", ECommand::kAdd, true, false, "x.LZH", "base/", {}},
  };
  for (const CLineCase& c : cases) {
    CCommand command;
    CArchiverError error;
    ASSERT_TRUE(ParseCommandLine(c.line, command, error)) << c.line << ": " << error.m_strText;
    EXPECT_EQ(command.m_kind, c.kind) << c.line;
    EXPECT_EQ(command.m_bRecurse, c.recurse) << c.line;
    EXPECT_EQ(command.m_bKeepPaths, c.keepPaths) << c.line;
    EXPECT_EQ(command.m_strArchive, c.archive) << c.line;
    EXPECT_EQ(command.m_strFolder, c.folder) << c.line;
    EXPECT_EQ(command.m_arrPatterns, c.patterns) << c.line;
  }
}

TEST(CommandLine, RefusesWhatItCannotRead) {
  const char* lines[] = {
      "",                         // nothing
      "   ",                      // blanks only
      "z arc.lzh",                // no such command
      "a -q arc.lzh dir/",        // no such switch
      "a -rxad",                  // no archive
      "a \"arc.lzh dir/",         // a quote left open
      "e \"\" out/",              // an empty archive name
  };
  for (const char* line : lines) {
    CCommand command;
    CArchiverError error;
    EXPECT_FALSE(ParseCommandLine(line, command, error)) << line;
    EXPECT_EQ(error.m_nCode, UNLHA_ERROR_COMMAND) << line;
    EXPECT_FALSE(error.m_strText.empty()) << line;
  }
}

}  // namespace
}  // namespace ostrivane::unlha
