#include "settings/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrivane {
namespace {

struct CLineCase {
  std::vector<std::string> args;
  bool run, iconic, quiet;
  const char* document;  // nullptr: no document named
};

class CommandLine : public testing::TestWithParam<CLineCase> {};

TEST_P(CommandLine, SetsFlagsAndDocument) {
  const CLineCase& c = GetParam();
  CUserCommandLineInfo info;
  info.ParseCommandLine(c.args);
  EXPECT_EQ(info.m_bRunAtStart, c.run);
  EXPECT_EQ(info.m_bStartIconic, c.iconic);
  EXPECT_EQ(info.m_bQuiet, c.quiet);
  if (c.document) {
    EXPECT_EQ(info.m_nShellCommand, CUserCommandLineInfo::kFileOpen);
    EXPECT_EQ(info.m_strFileName, c.document);
  } else {
    EXPECT_EQ(info.m_nShellCommand, CUserCommandLineInfo::kFileNew);
    EXPECT_EQ(info.m_strFileName, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(
        CLineCase{{}, false, false, false, nullptr},
        // Only the first letter counts, in any case, after "-" or "--".
        CLineCase{{"-run"}, true, false, false, nullptr},
        CLineCase{{"-R"}, true, false, false, nullptr},
        CLineCase{{"-Rxyz"}, true, false, false, nullptr},
        CLineCase{{"--RUN"}, true, false, false, nullptr},
        CLineCase{{"--run"}, true, false, false, nullptr},
        CLineCase{{"-ICONIC"}, false, true, false, nullptr},
        CLineCase{{"-i"}, false, true, false, nullptr},
        CLineCase{{"-message"}, false, false, true, nullptr},
        CLineCase{{"--MSG"}, false, false, true, nullptr},
        // A switch with another letter, or none, sets nothing and is no document.
        CLineCase{{"-X"}, false, false, false, nullptr},
        CLineCase{{"-"}, false, false, false, nullptr},
        CLineCase{{"--"}, false, false, false, nullptr},
        CLineCase{{"---R"}, false, false, false, nullptr},
        CLineCase{{"-IRM"}, false, true, false, nullptr},
        // "/" begins a path here, never a switch.
        CLineCase{{"/R"}, false, false, false, "/R"},
        CLineCase{{"/run", "-M"}, false, false, true, "/run"},
        // Switches combine in any order around the document.
        CLineCase{{"-R", "-I", "a.qvn"}, true, true, false, "a.qvn"},
        CLineCase{{"a.qvn", "-m", "-I", "-r"}, true, true, true, "a.qvn"},
        // Only the first document counts; an empty argument names nothing.
        CLineCase{{"first.qvn", "second.qvn"}, false, false, false, "first.qvn"},
        CLineCase{{"", "/data/設定 1.qvn", "b.qvn"}, false, false, false, "/data/設定 1.qvn"}));

}  // namespace
}  // namespace ostrivane
