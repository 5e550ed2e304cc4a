/*
 * Points HOME at one value after another and checks what HomeFolder, ExpandHomeFolder and
 * IsHomeDefaultText make of it. The override must be in place before the calls, because the
 * expected texts follow from its value.
 */
#include "platform/home_folder.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::CScopedEnv;

TEST(HomeFolder, TheDefaultAndTheTildeFormsStandForTheHomeFolder) {
  // The trailing slash shows that HomeFolder drops it: otherwise "~/" would come out as
  // "/home/tester//".
  CScopedEnv home("HOME", "/home/tester/");
  EXPECT_EQ(HomeFolder(), "/home/tester");
  const struct {
    const char* text;
    const char* expanded;
  } cases[] = {
      {"C:", "/home/tester"},
      {"C:\\", "/home/tester"},
      {"c:", "/home/tester"},
      {"~", "/home/tester"},
      {"~/", "/home/tester/"},
      {"~/old/古い", "/home/tester/old/古い"},
      // Anything else is a folder text of its own.
      {"C:\\old", "C:\\old"},
      {"C:/", "C:/"},
      {"D:", "D:"},
      {"~user/x", "~user/x"},
      {"a/~/b", "a/~/b"},
      {"/abs", "/abs"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandHomeFolder(c.text), c.expanded) << c.text;
  EXPECT_TRUE(IsHomeDefaultText("C:"));
  EXPECT_TRUE(IsHomeDefaultText("c:\\"));
  EXPECT_FALSE(IsHomeDefaultText("~"));
  EXPECT_FALSE(IsHomeDefaultText("C:\\x"));
}

TEST(HomeFolder, AnUnknownHomeLeavesTheTextsAsTheyAre) {
  // A relative HOME is treated like an empty one.
  for (const char* value : {"", "relative/home"}) {
    CScopedEnv home("HOME", value);
    EXPECT_EQ(HomeFolder(), "");
    EXPECT_EQ(ExpandHomeFolder("C:"), "C:");
    EXPECT_EQ(ExpandHomeFolder("~/x"), "~/x");
  }
  // Root keeps its slash, yet "~/x" must not become "//x".
  CScopedEnv root("HOME", "/");
  EXPECT_EQ(ExpandHomeFolder("~/x"), "/x");
  EXPECT_EQ(ExpandHomeFolder("C:"), "/");
}

}  // namespace
}  // namespace ostrivane
