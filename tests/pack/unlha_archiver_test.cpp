// Packing and unpacking an item's archive: with the real library, the round trip, the
// renewal, the empty folder and the first run, and every archive that is there but
// cannot be read failing; with a stand-in library, the command lines, the busy wait,
// the library's errors and a placement that runs out of room keeping the old archive.
#include "pack/unlha_archiver.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pack/fake_unlha.h"
#include "support/fake_clock.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"
#include "support/tree_builder.h"

namespace ostrivane {
namespace {

using test::CFakeClock;
using test::CFakeLibrary;
using test::CRecordingHost;
using test::CTempDir;
using test::CTreeRow;
using test::DiffTrees;
using test::ReadFileBytes;
using test::ReadTree;
using test::WriteFileBytes;

// Gives the paths in the order ReadTree returns them. The tests compare the whole vector, so a
// stray file, a missing one or another order fails them.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const CTreeRow& row : ReadTree(folder)) names.push_back(row.path);
  return names;
}

// The parent must exist and the path must not. A failed ASSERT here leaves only this helper and
// the caller goes on. As a function of its own it can also be called from the fixture
// constructors, where ASSERT itself cannot stand.
void MakeFolder(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path; }

// An empty expected line means refusal, which a double quote in either path causes. Blanks and a
// single quote pass through unchanged inside the quotes. The folder ends in exactly one slash
// whatever it came with: "/w", "/w/x y/" and "/w//" become "/w/", "/w/x y/" and "/w/".
TEST(UnlhaCommandLineTest, QuotesBothPathsEndsTheFolderWithOneSlashAndRefusesQuotes) {
  struct {
    const char* archive;
    const char* folder;
    const char* pack;
    const char* unpack;
  } const cases[] = {
      {"/d/pac.LZH", "/w/quobk", "a -rxad \"/d/pac.LZH\" \"/w/quobk/\" *.*", "e -rxam \"/d/pac.LZH\" \"/w/quobk/\""},
      {"/my d/a b.LZH", "/w/x y/", "a -rxad \"/my d/a b.LZH\" \"/w/x y/\" *.*", "e -rxam \"/my d/a b.LZH\" \"/w/x y/\""},
      {"/d/it's.LZH", "/w//", "a -rxad \"/d/it's.LZH\" \"/w/\" *.*", "e -rxam \"/d/it's.LZH\" \"/w/\""},
      {"/d/\"q\".LZH", "/w", "", ""},
      {"/d/a.LZH", "/w/\"x", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    EXPECT_EQ(PackCommandLine(c.archive, c.folder), c.pack);
    EXPECT_EQ(UnpackCommandLine(c.archive, c.folder), c.unpack);
  }
}

// The real library, with a source tree, a destination, a work folder and a target.
class UnlhaArchiverTest : public ::testing::Test {
 protected:
  UnlhaArchiverTest() {
    for (const std::string& f : {m_src, m_dst, m_work, m_into}) MakeFolder(f);
  }
  // A fatal failure in SetUp keeps the test body from running, so a library that does not load
  // shows up once, with its reason, and not as a row of failed packs.
  void SetUp() override { ASSERT_TRUE(m_archiver.Available()) << m_api.LoadFailure(); }

  CTempDir m_dir;
  // The order of the members matters from here to the archiver. The paths are built from m_dir,
  // and each object is handed the ones declared above it. Members are destroyed in reverse, so
  // m_api, which has its open library closed by the time it is gone, ends before m_library does.
  std::string m_src = m_dir / "src dir", m_dst = m_dir / "dst", m_work = m_dir / "work", m_into = m_dir / "into";
  std::string m_archive = m_dst + "/pac_20040606.LZH";
  CFakeClock m_clock;
  CRecordingHost m_host;
  CSharedLibrary m_library;
  CUnlhaAPI m_api{m_library, LibraryPathOfProgram()};
  CUnlhaArchiver m_archiver{m_api, m_clock, &m_host};
};

TEST_F(UnlhaArchiverTest, PacksATreeIntoOneArchiveThatUnpacksToTheSameTree) {
  test::BuildTree(m_src, {{"a.txt", "alpha"}, {"with blank/b c.txt", "bravo"}, {"sub/deep/it's.txt", "charlie"}});
  // Pack and Extract return an empty string for success and the error text otherwise.
  ASSERT_EQ(m_archiver.Pack(m_src, m_archive, m_work), "");
  EXPECT_EQ(Entries(m_dst), std::vector<std::string>{"pac_20040606.LZH"});
  EXPECT_TRUE(Entries(m_work).empty());
  // The host gets one notice for the pack; the count of two further down shows that the extraction
  // adds exactly one more.
  EXPECT_EQ(m_host.m_notices, std::vector<std::string>{"圧縮ファイルコピー中...|"});

  ASSERT_EQ(m_archiver.Extract(m_archive, m_into, m_work), "");
  EXPECT_EQ(DiffTrees(m_src, m_into, false), "");
  EXPECT_TRUE(Entries(m_work).empty());
  EXPECT_EQ(m_host.m_notices.size(), 2u);
}

TEST_F(UnlhaArchiverTest, ARepackHoldsOnlyTheFolderAsItIsNow) {
  test::BuildTree(m_src, {{"keep.txt", "1"}, {"gone.txt", "2"}});
  ASSERT_EQ(m_archiver.Pack(m_src, m_archive, m_work), "");
  ASSERT_EQ(::unlink((m_src + "/gone.txt").c_str()), 0);
  WriteFileBytes(m_src + "/keep.txt", "changed");
  // A leftover of an earlier build in the work folder is not added to.
  WriteFileBytes(m_work + "/pac_20040606.LZH", ReadFileBytes(m_archive));
  ASSERT_EQ(m_archiver.Pack(m_src, m_archive, m_work), "");
  // The leftover still holds gone.txt. Had the pack added to it, that file would come out here and
  // the trees would differ.
  ASSERT_EQ(m_archiver.Extract(m_archive, m_into, m_work), "");
  EXPECT_EQ(DiffTrees(m_src, m_into, false), "");
}

// Killed runs leave unfinished copies of the archive beside it under aside names; once
// a new archive is in place they go. Aside copies of other names stay.
TEST_F(UnlhaArchiverTest, UnfinishedCopiesOfTheArchiveGoOnceItIsInPlace) {
  test::BuildTree(m_src, {{"a.txt", "alpha"}});
  // An aside name is "B", a number, "#@_" and the archive's own name; the number may have more
  // than one digit, as in B12. "Bx#@_" has no number, so that file stays although the rest of its
  // name fits.
  const std::string mine[] = {m_dst + "/B0#@_pac_20040606.LZH", m_dst + "/B12#@_pac_20040606.LZH"};
  for (const std::string& copy : mine) WriteFileBytes(copy, "half");
  WriteFileBytes(m_dst + "/B0#@_other.LZH", "someone else's");
  WriteFileBytes(m_dst + "/Bx#@_pac_20040606.LZH", "no aside name");
  ASSERT_EQ(m_archiver.Pack(m_src, m_archive, m_work), "");
  EXPECT_EQ(Entries(m_dst), (std::vector<std::string>{"B0#@_other.LZH", "Bx#@_pac_20040606.LZH", "pac_20040606.LZH"}));
}

TEST_F(UnlhaArchiverTest, AnEmptyFolderDeletesTheArchiveAndNoArchiveIsAFirstRun) {
  test::BuildTree(m_src, {{"a.txt", "alpha"}});
  ASSERT_EQ(m_archiver.Pack(m_src, m_archive, m_work), "");
  ASSERT_EQ(::unlink((m_src + "/a.txt").c_str()), 0);
  // The source folder is still there but has nothing in it. That is not an error: the pack
  // succeeds and takes the old archive away, so that a later extraction does not bring a.txt back.
  ASSERT_EQ(m_archiver.Pack(m_src, m_archive, m_work), "");
  EXPECT_TRUE(Entries(m_dst).empty());
  // Nothing to delete is no failure either.
  EXPECT_EQ(m_archiver.Pack(m_src, m_archive, m_work), "");

  // The archive was deleted above, and its absence counts as success with nothing unpacked.
  EXPECT_EQ(m_archiver.Extract(m_archive, m_into, m_work), "");
  EXPECT_TRUE(Entries(m_into).empty());
}

// Only a path with nothing at all at it counts as a first run. A dangling link is the narrow case:
// following it finds no file, yet the link itself is there, so it must fail and not pass for a
// missing archive.
TEST_F(UnlhaArchiverTest, AnArchiveThatIsThereButCannotBeReadFails) {
  struct {
    const char* name;
    std::function<void(const std::string&)> make;
  } const cases[] = {
      {"not an archive", [](const std::string& p) { WriteFileBytes(p, "this is no LZH archive at all"); }},
      {"empty file", [](const std::string& p) { WriteFileBytes(p, ""); }},
      {"a folder", [](const std::string& p) { MakeFolder(p); }},
      {"a dangling link", [](const std::string& p) { ASSERT_EQ(::symlink("/nowhere/x.LZH", p.c_str()), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string archive = m_dst + "/" + c.name + ".LZH";
    c.make(archive);
    const std::string error = m_archiver.Extract(archive, m_into, m_work);
    EXPECT_FALSE(error.empty());
    // rfind with position 0 is a test for a prefix. The failure may come from the library or from
    // the copying of the archive, and either message is accepted for each case.
    EXPECT_TRUE(error.rfind("UNLHA32.DLL ｴﾗｰ[", 0) == 0 || error.rfind("圧縮ﾌｧｲﾙのｺﾋﾟｰに失敗\n", 0) == 0) << error;
    // The target and the work folder are shared by the cases, so each failure must leave both
    // empty or the next case fails too.
    EXPECT_TRUE(Entries(m_into).empty());
    EXPECT_TRUE(Entries(m_work).empty());
  }
}

// The stand-in library, whose pack command writes the built archive's bytes.
class UnlhaArchiverFakeTest : public ::testing::Test {
 protected:
  UnlhaArchiverFakeTest() {
    for (const std::string& f : {m_src, m_dst, m_work}) MakeFolder(f);
    WriteFileBytes(m_src + "/a.txt", "alpha");
    WriteFileBytes(m_archive, m_oldBytes);
    // The callback lives in state outside the fixture but captures this, so it may run only while
    // the fixture exists. It writes to m_built, the archive's own file name inside the work
    // folder, which is where Pack expects the library's result.
    test::FakeUnlhaState().onRun = [this](const std::string&) { WriteFileBytes(m_built, m_newBytes); };
  }

  CTempDir m_dir;
  std::string m_src = m_dir / "src", m_dst = m_dir / "dst", m_work = m_dir / "work";
  std::string m_archive = m_dst + "/pac.LZH", m_built = m_work + "/pac.LZH";
  // The sizes matter in the test with the file size limit: at 64 KiB, or 65536 bytes, the old 3000
  // bytes fit and the new 200000 do not, so the copy breaks off part way.
  std::string m_oldBytes = std::string(3000, 'o'), m_newBytes = std::string(200000, 'n');
  CFakeClock m_clock;
  CFakeLibrary m_library;
  CUnlhaAPI m_api{m_library, "/nowhere/libunlha32.so"};
  CUnlhaArchiver m_archiver{m_api, m_clock, nullptr};
};

TEST_F(UnlhaArchiverFakeTest, WaitsForABusyLibraryInSecondStepsThenGivesTheCommandLines) {
  test::FakeUnlhaState().busyAnswers = 3;
  ASSERT_EQ(m_archiver.Pack(m_src, m_archive, m_work), "");
  // Each busy answer costs one sleep of 1000 ms, so three make 3000. The clock keeps adding up,
  // and the two busy answers before the extraction bring it to 5000.
  EXPECT_EQ(m_clock.Sleeps(), 3);
  EXPECT_EQ(m_clock.Slept(), 3000u);
  EXPECT_EQ(ReadFileBytes(m_archive), m_newBytes);

  test::FakeUnlhaState().busyAnswers = 2;
  ASSERT_EQ(m_archiver.Extract(m_archive, m_dir / "into", m_work), "");
  EXPECT_EQ(m_clock.Slept(), 5000u);
  // Both commands name the archive in the work folder and never the one in the destination: a pack
  // is built there before it is placed, and an extraction works on a copy made there.
  EXPECT_EQ(test::FakeUnlhaState().lines,
            (std::vector<std::string>{"a -rxad \"" + m_built + "\" \"" + m_src + "/\" *.*",
                                      "e -rxam \"" + m_built + "\" \"" + m_dir / "into/\""}));
}

TEST_F(UnlhaArchiverFakeTest, ALibraryErrorLeavesTheOldArchiveAndNoBuiltOne) {
  test::FakeUnlhaState().result = UNLHA_ERROR_READ;
  test::FakeUnlhaState().reason = "cannot read x";
  // The error text is the library's code in brackets, a line break and then the library's own
  // reason.
  EXPECT_EQ(m_archiver.Pack(m_src, m_archive, m_work), "UNLHA32.DLL ｴﾗｰ[8007]\ncannot read x");
  EXPECT_EQ(ReadFileBytes(m_archive), m_oldBytes);
  EXPECT_TRUE(Entries(m_work).empty());

  EXPECT_EQ(m_archiver.Extract(m_archive, m_dir / "into", m_work), "UNLHA32.DLL ｴﾗｰ[8007]\ncannot read x");
  // The extraction had copied the archive into the work folder before the library failed, and that
  // copy has to go as well.
  EXPECT_TRUE(Entries(m_work).empty());
}

TEST_F(UnlhaArchiverFakeTest, APathWithADoubleQuoteIsRefusedBeforeTheLibraryIsCalled) {
  const std::string quoted = m_dst + "/say \"hi\".LZH";
  // The message shows the path in the work folder, since that is the one the library would have
  // been given. It takes its file name from the archive and so inherits the quote.
  EXPECT_EQ(m_archiver.Pack(m_src, quoted, m_work),
            "圧縮ツールに渡せない文字「\"」がパスに含まれています\n" + m_work + "/say \"hi\".LZH");
  // Here only the work folder's name has the quote. No such folder exists, so the refusal has to
  // come before any error about using it.
  EXPECT_EQ(m_archiver.Pack(m_dir / "src", m_archive, m_dir / "w\"k").find("圧縮ツールに渡せない文字"), 0u);
  EXPECT_TRUE(test::FakeUnlhaState().lines.empty());
}

// Restores the file size limit and the signal it raises on exit from the scope.
class CFileSizeLimit {
 public:
  // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can raise
  // the soft one again without privileges. The limit holds for the whole process, not just for the
  // archiver.
  explicit CFileSizeLimit(rlim_t bytes) {
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &m_old), 0);
    // By default SIGXFSZ ends the process. With the signal ignored, a write beyond the limit fails
    // with EFBIG, an error the archiver can report.
    m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  ~CFileSizeLimit() {
    // The limit goes back first, while the signal is still ignored; in the other order a write
    // between the two calls could end the process.
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &m_old), 0);
    ::signal(SIGXFSZ, m_oldHandler);
  }

 private:
  rlimit m_old{};
  sighandler_t m_oldHandler = nullptr;
};

TEST_F(UnlhaArchiverFakeTest, APlacementThatRunsOutOfRoomKeepsTheOldArchiveByteForByte) {
  std::string error;
  {
    // The library builds the archive in full; only its copy into the destination
    // meets the limit, as it would meet a full disk.
    std::unique_ptr<CFileSizeLimit> limit;
    test::FakeUnlhaState().onRun = [&](const std::string&) {
      WriteFileBytes(m_built, m_newBytes);
      // The limit starts only after the built archive is written, as its 200000 bytes would not
      // fit under it either. The pointer is declared outside the callback so that the limit lasts
      // through the rest of Pack and ends with the block, before the checks.
      limit = std::make_unique<CFileSizeLimit>(64 * 1024);
    };
    error = m_archiver.Pack(m_src, m_archive, m_work);
  }
  EXPECT_EQ(error.rfind("圧縮ﾌｧｲﾙのｺﾋﾟｰに失敗\n", 0), 0u) << error;
  EXPECT_EQ(ReadFileBytes(m_archive), m_oldBytes);
  // The half-written copy must be gone too, not just the old archive kept.
  EXPECT_EQ(Entries(m_dst), std::vector<std::string>{"pac.LZH"});
  EXPECT_TRUE(Entries(m_work).empty());
}

}  // namespace
}  // namespace ostrivane
