// The desktop program as `cmake --install` lays it out: the programs in bin, the
// archiver library in lib/ostrivane, the help page in share/doc/ostrivane, and the
// desktop entry with its icon.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DesktopInstall, LaysOutTheProgramFolderAndTheDesktopEntry) {
  const char* bin = std::getenv("OSTRIVANE_BIN");
  ASSERT_NE(bin, nullptr);
  const std::string build = std::string(bin).substr(0, std::string(bin).rfind('/'));
  test::CTempDir root;
  const test::CProgramResult installed =
      test::RunProgram("/usr/bin/env", {"cmake", "--install", build, "--prefix", "/usr"}, {{"DESTDIR", root.Path()}});
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;

  const std::string usr = root / "usr";
  for (const char* program : {"/bin/ostrivane", "/bin/ostrivane-cli"}) {
    EXPECT_EQ(::access((usr + program).c_str(), X_OK), 0) << program;
  }
  EXPECT_EQ(::access((usr + "/lib/ostrivane/libunlha32.so").c_str(), R_OK), 0);
  EXPECT_NE(FileText(usr + "/share/doc/ostrivane/OSTRIVANE.html").find("<html"), std::string::npos);
  EXPECT_NE(FileText(usr + "/share/icons/hicolor/scalable/apps/ostrivane.svg").find("<svg"), std::string::npos);

  const std::string entry = FileText(usr + "/share/applications/ostrivane.desktop");
  EXPECT_NE(entry.find("\nExec=ostrivane %f\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=ostrivane\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nMimeType=application/x-ostrivane;\n"), std::string::npos) << entry;
  // Only the installed files: no test programs, no settings written by the build.
  EXPECT_NE(::access((usr + "/bin/ostrivane_screenshots").c_str(), F_OK), 0);
}

}  // namespace
}  // namespace ostrivane
