// Bad input that reaches the settings and the command line: values the options do not
// define, files that are no documents, and folder texts that would name a different
// folder depending on where a run starts. Driven through the real ostrivane-cli on real
// trees, from more than one current folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tree_builder.h"

namespace ostrivane {
namespace {

using test::CProgramResult;
using test::CTempDir;
using test::CTreeRow;
using test::DiffRows;
using test::ReadFileBytes;
using test::ReadTree;
using test::WriteFileBytes;

constexpr char kNoFolder[] = "フォルダを指定してください";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool Exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

// The offset just after the stored text (a short one: one length byte) in bytes.
size_t After(const std::string& bytes, const std::string& text) {
  const std::string stored = static_cast<char>(text.size()) + text;
  const size_t at = bytes.find(stored);
  EXPECT_NE(at, std::string::npos) << text;
  return at == std::string::npos ? 0 : at + stored.size();
}

void PutInt32(std::string& bytes, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// src, dst and a document in a fresh folder; the settings folder, the home folder (with
// its trash) and two folders to start runs from are all inside it.
class InputSafety : public ::testing::Test {
 protected:
  InputSafety() {
    for (const char* folder : {"settings", "user", "src", "dst", "here", "elsewhere"}) {
      ::mkdir((m_dir / folder).c_str(), 0755);
    }
  }
  std::map<std::string, std::string> Env() const {
    return {{"OSTRIVANE_HOME", m_dir / "settings"}, {"HOME", m_dir / "user"},
            {"XDG_DATA_HOME", m_dir / "user/.local/share"}};
  }
  // Runs ostrivane-cli with the current folder cwd (none: the test's own), given at
  // most timeout seconds so a program that waits on its input fails instead of hanging.
  CProgramResult Cli(const std::vector<std::string>& args, const std::string& cwd = {}) {
    std::vector<std::string> all = {"-k", "5", "30", "/usr/bin/env"};
    if (!cwd.empty()) all.insert(all.end(), {"-C", cwd});
    all.push_back(test::CliProgramPath());
    all.insert(all.end(), args.begin(), args.end());
    return test::RunProgram("/usr/bin/timeout", all, Env());
  }
  void Ok(const std::vector<std::string>& args, const std::string& cwd = {}) {
    const CProgramResult result = Cli(args, cwd);
    ASSERT_EQ(result.status, 0) << args[0] << ": " << result.err;
  }
  // The value show prints for a field of item 1 (or of the list).
  std::string Shown(const std::string& name) {
    const CProgramResult shown = Cli({"show", m_doc});
    EXPECT_EQ(shown.status, 0) << shown.err;
    const std::string key = "\n" + name + "=";
    const size_t at = shown.out.find(key);
    if (at == std::string::npos) return "(missing)";
    const size_t begin = at + key.size();
    return shown.out.substr(begin, shown.out.find('\n', begin) - begin);
  }
  // A document with one item from src to dst and the fields given.
  void MakeDocument(const std::vector<std::string>& fields = {}) {
    Ok({"new", m_doc, "--force"});
    std::vector<std::string> add = {"add", m_doc, "--src", m_dir / "src", "--dst", m_dir / "dst"};
    for (const std::string& field : fields) add.insert(add.end(), {"--set", field});
    Ok(add);
  }

  CTempDir m_dir;
  std::string m_doc = m_dir / "list.qvn";
};

TEST_F(InputSafety, ValuesOutsideAnOptionsRangeAreRefusedNamingTheAllowedOnes) {
  MakeDocument();
  const std::string before = ReadFileBytes(m_doc);
  const struct {
    const char* assignment;
    const char* allowed;
  } cases[] = {
      {"m_nDateMode=99", "0, 1, 2 or 3"},
      {"m_nDateMode=-1", "0, 1, 2 or 3"},
      {"m_nOverwriteMode=0", "1, 2 or 3"},
      {"m_nOverwriteMode=5", "1, 2 or 3"},
      {"m_nOverwriteMode=-3", "1, 2 or 3"},
      {"m_nErrorMode=7", "1, 2 or 3"},
      {"m_nLogPlace=9", "1, 2, 3 or 4"},
      {"m_nLogMode=0", "1 or 2"},
      {"m_nSmallSize=-5", "0 to 1000000"},
      {"m_nLargeSize=1000001", "0 to 1000000"},
      {"m_nDiffCount=0", "1 to 999"},
      {"m_nCopySkipAttr=1", "0 or a sum of 0x4, 0x8"},
      {"m_nSetAttr=0x8000", "0 or a sum of 0x2, 0x4, 0x8, 0x40, 0x200, 0x400, 0x800, 0x4000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assignment);
    const std::string expected =
        std::string("'") + c.assignment + "': out of range (allowed: " + c.allowed + ")\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"set", m_doc, "1", "m_bDelDst=1", c.assignment},
          {"add", m_doc, "--src", "/a", "--dst", "/b", "--set", c.assignment}}) {
      const CProgramResult result = Cli(args);
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.err, "ostrivane-cli: " + expected);
      EXPECT_EQ(ReadFileBytes(m_doc), before);
    }
  }
  // The ends of each range are taken.
  Ok({"set", m_doc, "1", "m_nDateMode=0", "m_nLogPlace=4", "m_nSmallSize=1000000", "m_nDiffCount=999",
      "m_nDelSkipAttr=0x0C"});
  EXPECT_EQ(Shown("m_nDateMode"), "0");
  EXPECT_EQ(Shown("m_nSmallSize"), "1000000");
  EXPECT_EQ(Shown("m_nDelSkipAttr"), "12");
  // fields shows what each option takes.
  const CProgramResult fields = Cli({"fields"});
  EXPECT_TRUE(Contains(fields.out, "\nm_nDateMode\tinteger\t1\t0, 1, 2 or 3\t")) << fields.out;
  EXPECT_TRUE(Contains(fields.out, "\nm_bDelDst\tswitch\t0\t0 or 1\t"));
  EXPECT_TRUE(Contains(fields.out, "\nm_strSrcDir\tfolder\t\t\t"));
}

// A document written elsewhere may hold any number. It is read as the options pages show
// it: the comparison mode 99 as "no comparison", the overwrite mode 5 as overwriting in
// place (not the trash), the log place 9 as the source folder, the error mode 7 as asking.
TEST_F(InputSafety, ADocumentHoldingValuesOutsideRunsAsTheOptionsShowThem) {
  test::BuildTree(m_dir / "src", {{"a.txt", "new", 1100000000}});
  test::BuildTree(m_dir / "dst", {{"a.txt", "old", 1000000000}});
  Ok({"new", m_doc});
  Ok({"add", m_doc, "--src", m_dir / "src", "--dst", m_dir / "dst", "--ignore", "MARKIGNORE", "--set",
      "m_bConfirmOverwrite=0", "--set", "m_strMoveDir=/MARKMOVE", "--set", "m_strDiffWorkDir=/MARKDIFF"});
  std::string bytes = ReadFileBytes(m_doc);
  PutInt32(bytes, After(bytes, "MARKIGNORE"), 99);     // m_nDateMode
  PutInt32(bytes, After(bytes, "/MARKMOVE") - 14, 5);  // m_nOverwriteMode, before the text
  const size_t errorMode = After(bytes, "/MARKDIFF");
  PutInt32(bytes, errorMode, 7);
  PutInt32(bytes, errorMode + 8, 9);  // m_nLogPlace, after m_bLog
  WriteFileBytes(m_doc, bytes);

  EXPECT_EQ(Shown("m_nDateMode"), "0");
  EXPECT_EQ(Shown("m_nOverwriteMode"), "1");
  EXPECT_EQ(Shown("m_nErrorMode"), "1");
  EXPECT_EQ(Shown("m_nLogPlace"), "2");

  const CProgramResult run = Cli({"run", m_doc, "--quiet"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(m_dir / "dst/a.txt"), "new");
  EXPECT_FALSE(Exists(m_dir / "user/.local/share/Trash"));
  EXPECT_TRUE(Exists(m_dir / "src/osv@log.txt"));
  EXPECT_FALSE(Exists(m_dir / "settings/osv@log.txt"));
}

// Only a regular file is read as a document: a FIFO would wait for a writer forever and
// /dev/zero never ends. Every command refuses them at once and leaves them as they were.
TEST_F(InputSafety, OnlyRegularFilesAreReadAsDocuments) {
  const std::string fifo = m_dir / "fifo.qvn";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = m_dir / "folder.qvn";
  ::mkdir(folder.c_str(), 0755);
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {{fifo, "Operation not supported"}, {"/dev/zero", "Operation not supported"}, {folder, "Is a directory"}};
  for (const auto& c : cases) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"show", c.path}, {"set", c.path, "list", "m_bSound=1"},
          {"add", c.path, "--src", "/a", "--dst", "/b"}, {"run", c.path}}) {
      SCOPED_TRACE(args[0] + " " + c.path);
      const CProgramResult result = Cli(args);
      EXPECT_EQ(result.status, 2) << result.err;
      EXPECT_EQ(result.err.rfind("ostrivane-cli: " + c.path + "\n" + c.reason, 0), 0u) << result.err;
      EXPECT_EQ(result.out, "");
    }
  }
  EXPECT_EQ(ReadTree(m_dir.Path()).size(), 8u);  // the six folders, the FIFO and the folder, no more
  struct stat st{};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  // A count that the rest of the file cannot hold is refused before room is made for it.
  const std::string claims = m_dir / "claims.qvn";
  WriteFileBytes(claims, std::string("\x1A") + "quorvelin-20010119-mirelda" + std::string("\x05\0\0\0", 4) +
                             std::string("\xFF\xFF\xFF\xFF\xFF\xFF", 6) + std::string(64, '\0'));
  const CProgramResult result = Cli({"show", claims});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "ostrivane-cli: " + claims + ": 予期しないファイル形式です。\n");
}

TEST_F(InputSafety, EmptyFolderTextsAreRefusedAtOnce) {
  MakeDocument();
  const std::string before = ReadFileBytes(m_doc);
  const std::vector<std::vector<std::string>> cases = {
      {"add", m_doc, "--src", "", "--dst", ""},
      {"add", m_doc, "--src", m_dir / "src", "--dst", ""},
      {"add", m_doc, "--src", " \t", "--dst", m_dir / "dst"},
      {"add", m_doc, "--src", "\xE3\x80\x80", "--dst", m_dir / "dst"},  // a double-byte blank
      {"set", m_doc, "1", "m_strSrcDir="},
      {"set", m_doc, "1", "m_strLogDir=", "m_nLogPlace=3"},
      {"set", m_doc, "1", "m_strMoveDir= "},
  };
  for (const std::vector<std::string>& args : cases) {
    const CProgramResult result = Cli(args);
    EXPECT_EQ(result.status, 2) << args[3];
    EXPECT_TRUE(Contains(result.err, std::string("': ") + kNoFolder + "\n")) << result.err;
    EXPECT_EQ(ReadFileBytes(m_doc), before);
  }
}

// Folder texts typed relative are stored as full paths against the folder the command
// ran in, so the document names the same folders wherever a run starts. A token and the
// home default stay as typed; "~/" is the home folder.
TEST_F(InputSafety, RelativeFolderTextsAreStoredAsFullPaths) {
  const std::string here = m_dir / "here";
  const std::string home = m_dir / "user";
  test::BuildTree(here, {{"src/a.txt", "alpha", 1000000000}, {"src/sub/b.txt", "bravo", 1000000000}});
  Ok({"new", m_doc});
  Ok({"add", m_doc, "--src", "src", "--dst", "../dst/./copy", "--set", "m_bDelDst=1", "--set",
      "m_bConfirmDelete=0", "--set", "m_strLogDir=logs", "--set", "m_strMoveDir=~/old", "--set",
      "m_strDiffWorkDir=<]", "--set", "m_strPackWorkDir=C:"},
     here);
  Ok({"set", m_doc, "1", "m_strIgnoreMask=x", "m_strCopyMask=rel"}, here);  // not folders: as typed
  EXPECT_EQ(Shown("m_strSrcDir"), here + "/src");
  EXPECT_EQ(Shown("m_strDstDir"), m_dir / "dst/copy");
  EXPECT_EQ(Shown("m_strLogDir"), here + "/logs");
  EXPECT_EQ(Shown("m_strMoveDir"), home + "/old");
  EXPECT_EQ(Shown("m_strDiffWorkDir"), "<]");
  EXPECT_EQ(Shown("m_strPackWorkDir"), "C:");
  EXPECT_EQ(Shown("m_strCopyMask"), "rel");
  Ok({"set", m_doc, "1", "m_strCopyMask="}, here);

  // Run from another folder that has a src and a dst of its own: they stay untouched.
  const std::vector<CTreeRow> decoys = {{"dst/keep.txt", "decoy", 1000000000}, {"src/other.txt", "x", 1000000000}};
  test::BuildTree(m_dir / "elsewhere", decoys);
  const CProgramResult run = Cli({"run", m_doc, "--quiet"}, m_dir / "elsewhere");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(DiffRows(ReadTree(m_dir / "dst/copy"), {{"a.txt", "alpha"}, {"sub/b.txt", "bravo"}}, false), "");
  EXPECT_EQ(DiffRows(ReadTree(m_dir / "elsewhere"), decoys, false), "");
}

// The default "C:" of the move-aside and log folders is the home folder, wherever the run
// starts; the document keeps "C:".
TEST_F(InputSafety, TheDefaultFolderIsTheHomeFolder) {
  test::BuildTree(m_dir / "src", {{"a.txt", "new", 1100000000}});
  test::BuildTree(m_dir / "dst", {{"a.txt", "old", 1000000000}});
  MakeDocument({"m_bConfirmOverwrite=0", "m_nOverwriteMode=3", "m_nLogPlace=3"});
  const std::string before = ReadFileBytes(m_doc);
  const CProgramResult run = Cli({"run", m_doc}, m_dir / "elsewhere");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "log: " + m_dir / "user/osv@log.txt" + "\n");
  EXPECT_EQ(ReadFileBytes(m_dir / "dst/a.txt"), "new");
  EXPECT_EQ(ReadFileBytes(m_dir / "user/a.txt"), "old");  // moved aside before the overwrite
  EXPECT_TRUE(ReadTree(m_dir / "elsewhere").empty());
  EXPECT_EQ(Shown("m_strMoveDir"), "C:");
  EXPECT_EQ(Shown("m_strLogDir"), "C:");
  EXPECT_EQ(ReadFileBytes(m_doc), before);
}

// A relative option folder in a document (written by hand or by an older program) is
// refused before the run touches anything, with the name of the folder the user knows.
TEST_F(InputSafety, ARelativeOptionFolderInUseIsRefusedBeforeTheRun) {
  test::BuildTree(m_dir / "src", {{"a.txt", "alpha", 1000000000}});
  MakeDocument({"m_nLogPlace=3", "m_strLogDir=/MARKLOG"});
  std::string bytes = ReadFileBytes(m_doc);
  const size_t end = After(bytes, "/MARKLOG");
  bytes.replace(end - 9, 9, std::string("\x04") + "logs");
  WriteFileBytes(m_doc, bytes);
  ASSERT_EQ(Shown("m_strLogDir"), "logs");

  const CProgramResult run = Cli({"run", m_doc}, m_dir / "elsewhere");
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Contains(run.err, "ログの出力先フォルダは「/」で始まるフォルダで指定してください（「~/」「C:」はホームフォルダ）\n  logs"))
      << run.err;
  EXPECT_TRUE(ReadTree(m_dir / "dst").empty());
  EXPECT_TRUE(ReadTree(m_dir / "elsewhere").empty());
}

}  // namespace
}  // namespace ostrivane
