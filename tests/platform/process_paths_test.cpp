/*
 * Checks how the settings, program and temporary folders are derived from environment variables
 * and from the running test binary.
 */
#include "platform/process_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::CScopedEnv;
using test::CTempDir;

TEST(SettingsFolder, OstrivaneHomeOverridesAndIsCreated) {
  CTempDir dir;
  // The trailing slash must be gone from the returned path.
  const std::string home = dir / "settings/";
  CScopedEnv env("OSTRIVANE_HOME", home.c_str());
  EXPECT_EQ(SettingsFolder(), dir / "settings");
  struct stat st{};
  EXPECT_EQ(::stat((dir / "settings").c_str(), &st), 0);
}

TEST(SettingsFolder, WithoutOverrideTheWritableProgramFolderIsUsed) {
  CScopedEnv env("OSTRIVANE_HOME", nullptr);
  // The test binary's folder in the build tree is writable.
  EXPECT_EQ(SettingsFolder(), ExecutableFolder());
}

TEST(ProcessPaths, ExecutableAndTempFolders) {
  // The last slash's index equals the folder's length: in "/a/b" it is 2, the size of "/a".
  EXPECT_EQ(ExecutablePath().rfind('/'), ExecutableFolder().size());
  EXPECT_EQ(ExecutableTitle(), "platform_tests");
  CScopedEnv tmp("TMPDIR", "/var/tmp/");
  EXPECT_EQ(TempFolder(), "/var/tmp");
  CScopedEnv none("TMPDIR", nullptr);
  EXPECT_EQ(TempFolder(), "/tmp");
}

}  // namespace
}  // namespace ostrivane
