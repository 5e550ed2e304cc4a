/*
 * Runs ostrivane-cli with one argument at a time and checks what a script relies on: status 0 with
 * the answer on stdout, or status 2 with the reason on stderr.
 */
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace ostrivane {
namespace {

TEST(CliBasics, VersionAndHelp) {
  auto version = test::RunCliProgram({"--version"});
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out.rfind("ostrivane-cli ", 0), 0u) << version.out;
  auto help = test::RunCliProgram({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: ostrivane-cli"), std::string::npos);
  auto unknown = test::RunCliProgram({"frobnicate"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown command 'frobnicate'"), std::string::npos);
}

}  // namespace
}  // namespace ostrivane
