/*
 * Runs the registration of the document type against a private data folder, with small shell
 * scripts standing in for the system's update tools. Each fixture test registers or unregisters,
 * then looks at the two files written, the returned error and the log of tool calls. The log is
 * emptied whenever it is read, so a check sees only the calls since the last one. The tests
 * without the fixture check the text of the desktop entry and the choice of the data folder, for
 * which no tool is run.
 */
#include "platform/desktop_registration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::CScopedEnv;
using test::CTempDir;
using test::ReadFileBytes;
using test::WriteFileBytes;

// A private data home and a PATH holding only the fake update tools that the test puts
// there; every tool call is appended to a log as "tool folder".
class DesktopRegistration : public testing::Test {
 protected:
  // The environment members take pointers into the path strings, so the strings have to be
  // declared, and thus initialised, before them. The data folder is only named here, not made:
  // registering has to create it and the folders below it.
  DesktopRegistration()
      : m_data(m_dir / "data"),
        m_bin(m_dir / "bin"),
        m_log(m_dir / "tools.log"),
        m_envData("XDG_DATA_HOME", m_data.c_str()),
        m_envPath("PATH", m_bin.c_str()),
        m_envLog("FAKE_TOOL_LOG", m_log.c_str()) {
    mkdir(m_bin.c_str(), 0700);
  }

  // body runs after the call has been logged; $1 is the folder.
  void AddTool(const std::string& name, const std::string& body) {
    const std::string path = m_bin + "/" + name;
    WriteFileBytes(path, "#!/bin/sh\necho \"${0##*/} $1\" >> \"$FAKE_TOOL_LOG\"\n" + body + "\n");
    chmod(path.c_str(), 0755);
  }
  // Tools that behave like the real ones as far as the caches go.
  void AddWorkingTools() {
    // The cache files may be empty, but they have to exist: a missing cache makes the next
    // registration call the tool again, and a repeated call would then not stay silent.
    AddTool("update-mime-database", ": > \"$1/mime.cache\"");
    AddTool("update-desktop-database", ": > \"$1/mimeinfo.cache\"");
  }
  std::string TakeLog() {
    std::string log = ReadFileBytes(m_log);
    WriteFileBytes(m_log, "");
    return log;
  }
  std::string Package() const { return m_data + "/mime/packages/ostrivane.xml"; }
  std::string Desktop() const { return m_data + "/applications/ostrivane.desktop"; }
  // Tells a file left alone from one replaced by a new file with the same content, which comparing
  // bytes would miss. A missing file gives 0.
  ino_t Inode(const std::string& path) const {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  CTempDir m_dir;
  std::string m_data, m_bin, m_log;
  CScopedEnv m_envData, m_envPath, m_envLog;
  CSystemClock m_clock;
};

TEST_F(DesktopRegistration, WritesPackageAndEntryThenUpdatesBothFolders) {
  AddWorkingTools();
  std::string error;
  ASSERT_TRUE(RegisterDocumentType("/opt/ostrivane/bin/ostrivane", m_clock, error)) << error;

  const std::string package = ReadFileBytes(Package());
  EXPECT_NE(package.find("<mime-type type=\"application/x-ostrivane\">"), std::string::npos) << package;
  EXPECT_NE(package.find("<comment>Ostrivane Document</comment>"), std::string::npos);
  EXPECT_NE(package.find("<glob pattern=\"*.qvn\"/>"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(Desktop()),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=OSTRIVANE\n"
            "Exec=/opt/ostrivane/bin/ostrivane %f\n"
            "MimeType=application/x-ostrivane;\n"
            "Terminal=false\n"
            "X-Ostrivane-Registration=true\n");
  // The order is fixed, types before applications. The first tool gets the mime folder itself, not
  // the packages folder below it that holds the file.
  EXPECT_EQ(TakeLog(), "update-mime-database " + m_data + "/mime\n"
                       "update-desktop-database " + m_data + "/applications\n");
}

TEST_F(DesktopRegistration, RewritesAndUpdatesOnlyWhatChanged) {
  AddWorkingTools();
  std::string error;
  ASSERT_TRUE(RegisterDocumentType("/usr/bin/ostrivane", m_clock, error)) << error;
  TakeLog();
  const ino_t package = Inode(Package());
  const ino_t desktop = Inode(Desktop());

  ASSERT_TRUE(RegisterDocumentType("/usr/bin/ostrivane", m_clock, error)) << error;
  // With both files unchanged and both caches present no tool runs, so registering at every start
  // costs little.
  EXPECT_EQ(TakeLog(), "");
  EXPECT_EQ(Inode(Package()), package);
  EXPECT_EQ(Inode(Desktop()), desktop);

  // The program moved: only the entry is new, and only its folder is updated.
  ASSERT_TRUE(RegisterDocumentType("/usr/local/bin/ostrivane", m_clock, error)) << error;
  EXPECT_EQ(TakeLog(), "update-desktop-database " + m_data + "/applications\n");
  EXPECT_EQ(Inode(Package()), package);
  EXPECT_NE(ReadFileBytes(Desktop()).find("Exec=/usr/local/bin/ostrivane %f\n"), std::string::npos);

  // A cache the user deleted is rebuilt although the files stay as they are.
  unlink((m_data + "/mime/mime.cache").c_str());
  ASSERT_TRUE(RegisterDocumentType("/usr/local/bin/ostrivane", m_clock, error)) << error;
  EXPECT_EQ(TakeLog(), "update-mime-database " + m_data + "/mime\n");
}

TEST_F(DesktopRegistration, WithoutTheToolsTheFilesAreStillWritten) {
  std::string error;
  // A tool that is not installed is no failure, in contrast to one that runs and fails or hangs.
  EXPECT_TRUE(RegisterDocumentType("/usr/bin/ostrivane", m_clock, error)) << error;
  EXPECT_NE(ReadFileBytes(Package()).find("*.qvn"), std::string::npos);
  EXPECT_NE(ReadFileBytes(Desktop()).find("Exec=/usr/bin/ostrivane %f"), std::string::npos);
  EXPECT_TRUE(UnregisterDocumentType(m_clock, error)) << error;
  EXPECT_FALSE(std::ifstream(Package()).good());
  EXPECT_FALSE(std::ifstream(Desktop()).good());
}

TEST_F(DesktopRegistration, UnregisterRemovesOursAndTheNextStartRestoresThem) {
  AddWorkingTools();
  std::string error;
  ASSERT_TRUE(RegisterDocumentType("/usr/bin/ostrivane", m_clock, error)) << error;
  TakeLog();
  ASSERT_TRUE(UnregisterDocumentType(m_clock, error)) << error;
  EXPECT_FALSE(std::ifstream(Package()).good());
  EXPECT_FALSE(std::ifstream(Desktop()).good());
  EXPECT_EQ(TakeLog(), "update-mime-database " + m_data + "/mime\n"
                       "update-desktop-database " + m_data + "/applications\n");
  // Nothing left to remove: nothing to update either.
  ASSERT_TRUE(UnregisterDocumentType(m_clock, error)) << error;
  EXPECT_EQ(TakeLog(), "");

  ASSERT_TRUE(RegisterDocumentType("/usr/bin/ostrivane", m_clock, error)) << error;
  EXPECT_TRUE(std::ifstream(Package()).good());
  EXPECT_TRUE(std::ifstream(Desktop()).good());
}

TEST_F(DesktopRegistration, FilesThatAreNotOursAreNeverReplacedOrRemoved) {
  AddWorkingTools();
  // Unlike the entry that registering writes, this text has no X-Ostrivane-Registration line.
  const std::string mine = "[Desktop Entry]\nType=Application\nName=My own\nExec=/bin/true %f\n";
  mkdir((m_data).c_str(), 0700);
  mkdir((m_data + "/applications").c_str(), 0700);
  WriteFileBytes(Desktop(), mine);

  std::string error;
  // The call reports failure for the foreign entry but does not stop at it: the package is written
  // all the same.
  EXPECT_FALSE(RegisterDocumentType("/usr/bin/ostrivane", m_clock, error));
  EXPECT_NE(error.find(Desktop()), std::string::npos) << error;
  EXPECT_EQ(ReadFileBytes(Desktop()), mine);
  EXPECT_NE(ReadFileBytes(Package()).find("*.qvn"), std::string::npos);  // the rest is done
  TakeLog();

  // For removal a foreign entry is no failure, just nothing to do. Only the package goes, so only
  // the mime folder is updated.
  EXPECT_TRUE(UnregisterDocumentType(m_clock, error)) << error;
  EXPECT_EQ(ReadFileBytes(Desktop()), mine);
  EXPECT_FALSE(std::ifstream(Package()).good());
  EXPECT_EQ(TakeLog(), "update-mime-database " + m_data + "/mime\n");
}

TEST_F(DesktopRegistration, AFailingToolIsReported) {
  AddTool("update-mime-database", "exit 3");
  std::string error;
  EXPECT_FALSE(RegisterDocumentType("/usr/bin/ostrivane", m_clock, error));
  // The other tool is missing here, and the error does not mention it. The files stay in place, as
  // a failed update does not undo them.
  EXPECT_EQ(error, "update-mime-database " + m_data + "/mime: ended with a failure");
  EXPECT_TRUE(std::ifstream(Package()).good());
  EXPECT_TRUE(std::ifstream(Desktop()).good());
}

TEST_F(DesktopRegistration, AToolThatHangsIsStoppedInsteadOfWaitedFor) {
  // exec replaces the shell with sleep, so stopping the tool's process stops the sleep itself and
  // leaves no child behind.
  AddTool("update-desktop-database", "exec /bin/sleep 600");
  test::CFakeClock clock;
  std::string error;
  EXPECT_FALSE(RegisterDocumentType("/usr/bin/ostrivane", clock, error));
  EXPECT_EQ(error, "update-desktop-database " + m_data + "/applications: did not end in time, stopped");
  // The waiting is measured on the clock passed in, which is why the test can demand at least
  // 15000 ms of it while the tool would take 600 seconds.
  EXPECT_GE(clock.Slept(), 15000u);
  EXPECT_TRUE(std::ifstream(Desktop()).good());
}

// A blank brings on the quotes, while Japanese letters do not. A percent sign is doubled because a
// single one starts a field code such as %f. The last row in two steps: a$b\c/o"x becomes
// a\$b\\c/o\"x inside the quotes, and doubling every backslash then gives a\\$b\\\\c/o\\"x.
TEST(DesktopEntry, ExecQuotesAndEscapesTheProgramPath) {
  struct Case {
    const char* path;
    const char* exec;
  } cases[] = {
      {"/usr/bin/ostrivane", "Exec=/usr/bin/ostrivane %f\n"},
      {"/opt/my apps/ostrivane", "Exec=\"/opt/my apps/ostrivane\" %f\n"},
      {"/opt/ツール/ostrivane", "Exec=/opt/ツール/ostrivane %f\n"},
      {"/opt/100%/ostrivane", "Exec=/opt/100%%/ostrivane %f\n"},
      // Inside quotes "$" and "\\" get a backslash; then every backslash is doubled.
      {"/opt/a$b\\c/o\"x", "Exec=\"/opt/a\\\\$b\\\\\\\\c/o\\\\\"x\" %f\n"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(DesktopEntryText(c.path).find(c.exec), std::string::npos)
        << c.path << "\n" << DesktopEntryText(c.path);
  }
}

TEST(DesktopDataHome, FollowsXdgDataHomeElseHome) {
  struct Case {
    const char* xdg;   // nullptr: unset
    const char* home;  // nullptr: unset
    const char* expected;
  } cases[] = {
      {"/x/data/", "/home/u", "/x/data"},
      {nullptr, "/home/u", "/home/u/.local/share"},
      {"", "/home/u/", "/home/u/.local/share"},
      {"relative/data", "/home/u", "/home/u/.local/share"},  // only an absolute path counts
      {nullptr, nullptr, ""},
  };
  // An empty or relative XDG_DATA_HOME counts as unset, and a slash at the end is dropped from
  // either variable. With neither set the result is empty, not a path relative to the current
  // folder.
  for (const Case& c : cases) {
    CScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    CScopedEnv home("HOME", c.home);
    EXPECT_EQ(DataHomeFolder(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
  CScopedEnv xdg("XDG_DATA_HOME", "/x/data");
  const CDocumentTypeFiles files = DocumentTypeFiles();
  EXPECT_EQ(files.m_strMimePackage, "/x/data/mime/packages/ostrivane.xml");
  EXPECT_EQ(files.m_strDesktopFile, "/x/data/applications/ostrivane.desktop");
}

}  // namespace
}  // namespace ostrivane
