/*
 * Checks the text form of a folder tree in the trace log. The fixture builds a small tree in
 * memory and a log in a temporary folder; a test sets the switches, calls DumpFolderTree and reads
 * the log file back as lines without their stamps. Clock and time zone are fixed, so the dates in
 * the expected lines hold on any machine.
 */
#include "engine/folder_dump.h"

#include <gtest/gtest.h>

#include <sstream>

#include "diag/trace_log.h"
#include "platform/local_time.h"
#include "settings/app_settings.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

class FolderDumpTest : public ::testing::Test {
 protected:
  // The initialisers rely on the declaration order below: the log needs the clock, and the
  // settings need the temporary folder.
  FolderDumpTest() : m_tz("TZ", "Asia/Tokyo"), m_log(m_clock), m_settings(m_tmp.Path()) {
    m_log.Setup(CxLogFile::MakeBase(m_tmp.Path(), "ostrivane"));
    BuildTree();
  }

  // The dump's lines without their stamps.
  std::vector<std::string> DumpedLines() {
    // Finds the file through the same clock the log writes with, so the clock must not move into
    // another period between dump and read.
    const std::string bytes = test::ReadFileBytes(m_log.PeriodFilePath(m_log.PeriodOf(m_clock.Now())));
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
      const std::string line = bytes.substr(start, end - start);
      const size_t stampEnd = line.find(')');  // "MM/DD hh:mm:ss[tick](elapsed)"
      EXPECT_NE(stampEnd, std::string::npos) << line;
      // Without a ')' stampEnd is npos, and npos + 1 wraps to 0: the whole line is kept after the
      // failure is reported.
      lines.push_back(line.substr(stampEnd + 1));
    }
    EXPECT_EQ(start, bytes.size()) << "a line without its line end";
    return lines;
  }

  void BuildTree() {
    const uint64_t may6 = FileTimeFromUnix(1083805323, 0);  // 2004/05/06 10:02:03 in Tokyo
    m_tree.SetNames("/x/src", "", "src");
    CFileInfo fileInfo;
    // The creation time stays 0, which is why kFile begins with dashes.
    fileInfo.m_ftWrite = fileInfo.m_ftAccess = may6;
    fileInfo.m_nAttr = 0x03;
    // 5368709121 does not fit in 32 bits, so a cut size would show in the dump.
    fileInfo.m_nSize = (uint64_t{5} << 30) + 1;
    m_tree.AddFile("a b.txt", fileInfo);
    CFileInfo folderInfo;
    folderInfo.m_ftCreate = folderInfo.m_ftWrite = folderInfo.m_ftAccess = may6;
    folderInfo.m_nAttr = 0x05;
    folderInfo.m_nSize = 4096;
    CFolder& sub = m_tree.m_subFolders.GetAt(m_tree.AddFolder(".sub", folderInfo));
    // The reverse of what an untouched folder shows: .sub prints 有.VP where src and deep print
    // 無S.., so each flag character is seen both ways.
    sub.m_bComplete = 0;
    sub.m_bUnmatched = 0;
    sub.m_bPlaceholder = 1;
    sub.m_bPeerPlaceholder = 1;
    // The %s must come out unchanged, which fails if a name is ever used as a format string.
    sub.AddFile("b%s.txt", fileInfo);
    sub.AddFolder("deep", {});
  }

  test::CTempDir m_tmp;
  test::CScopedEnv m_tz;
  test::CFakeClock m_clock;
  CxLogFile m_log;
  CAppSettings m_settings;
  CFolder m_tree;
};

const char kNone[] = "<----/--/-- --:--:--> <----/--/-- --:--:--> <----/--/-- --:--:--> [00] 0";
const char kFile[] = "<----/--/-- --:--:--> <2004/05/06 10:02:03> <2004/05/06 10:02:03> [03] 5368709121";
const char kSub[] = "<2004/05/06 10:02:03> <2004/05/06 10:02:03> <2004/05/06 10:02:03> [05] 4096";

TEST_F(FolderDumpTest, WritesTitleFoldersWithTheirFlagsAndTheTopFolderFiles) {
  m_settings.debOut_Folder = 1;
  // The indent of 2 moves the tree but not the title, and each level adds 4 columns. With top set,
  // a b.txt is listed although debOut_FolderFile is off; b%s.txt, one level down, is not.
  DumpFolderTree(m_log, m_settings, m_tree, {.title = "#", .indent = 2, .top = true});
  EXPECT_EQ(DumpedLines(), (std::vector<std::string>{
                               "# ---------------------------------",
                               std::string("  |-src/ 無S.. ") + kNone,
                               std::string("      a b.txt ") + kFile,
                               std::string("      |-.sub/ 有.VP ") + kSub,
                               std::string("          |-deep/ 無S.. ") + kNone,
                           }));
}

TEST_F(FolderDumpTest, ListsTheFilesOfEveryFolderWithDebOutFolderFile) {
  m_settings.debOut_Folder = 1;
  m_settings.debOut_FolderFile = 1;
  DumpFolderTree(m_log, m_settings, m_tree, {});
  EXPECT_EQ(DumpedLines(), (std::vector<std::string>{
                               std::string("|-src/ 無S.. ") + kNone,
                               std::string("    a b.txt ") + kFile,
                               std::string("    |-.sub/ 有.VP ") + kSub,
                               std::string("        b%s.txt ") + kFile,
                               std::string("        |-deep/ 無S.. ") + kNone,
                           }));
}

TEST_F(FolderDumpTest, WithoutTopOnlyTheFoldersAreListed) {
  m_settings.debOut_Folder = 1;
  DumpFolderTree(m_log, m_settings, m_tree, {.title = "ignored"});
  EXPECT_EQ(DumpedLines(), (std::vector<std::string>{
                               std::string("|-src/ 無S.. ") + kNone,
                               std::string("    |-.sub/ 有.VP ") + kSub,
                               std::string("        |-deep/ 無S.. ") + kNone,
                           }));
}

TEST_F(FolderDumpTest, WritesNothingWhileDebOutFolderIsOffUnlessForced) {
  DumpFolderTree(m_log, m_settings, m_tree, {.indent = 2, .top = true});
  EXPECT_TRUE(DumpedLines().empty());
  // Only force differs from the call before, which left the log empty, so the five lines come from
  // this call.
  DumpFolderTree(m_log, m_settings, m_tree, {.indent = 2, .top = true, .force = true});
  EXPECT_EQ(DumpedLines().size(), 5u);
}

}  // namespace
}  // namespace ostrivane
