/*
 * Runs CopyOneFile on real files in a temporary folder and then looks at each place a file may
 * have ended up: the destination name, the aside names beside it, the trash and the move-aside
 * path. The fixture builds the source and destination folders and keeps the last error text, which
 * is compared word for word. Failures come from obstacles on disk, from rename functions passed in
 * that refuse a chosen step, or from a clock whose hook changes the source in mid-copy. Cases that
 * rest on permission bits run through RunUnprivileged, because root is not held back by them.
 */
#include "engine/copy_one_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/str_format.h"
#include "engine/copy_test_support.h"
#include "platform/system_error.h"
#include "platform/trash.h"
#include "support/as_other_user.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::AsideNames;
using test::CFakeClock;
using test::CHookClock;
using test::CScopedEnv;
using test::CTempDir;
using test::Exists;
using test::LinkText;
using test::LStat;
using test::MakeRequest;
using test::OpenMessage;
using test::ReadFileBytes;
using test::RunUnprivileged;
using test::SetWriteTime;
using test::TestBuffers;
using test::WriteFileBytes;

// The nanoseconds are not zero, so a copy that carries over whole seconds only is caught by the
// tv_nsec checks.
constexpr timespec kSourceTime{1086480000, 123456789};

// The from path is normally an aside name, so a test that expects this text also pins which aside
// name the copy was using when it failed.
std::string RenameMessage(const std::string& from, const std::string& to, int error) {
  return "ﾌｧｲﾙ名変更が出来ない\n" + from + "\n→ " + to + "\n" + SystemErrorText(error);
}

// Returns void because the ASSERT macros need that. A failure leaves only this helper, and the
// calling test runs on.
void MakeFolder(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path; }

class CopyOneFileTest : public ::testing::Test {
 protected:
  // Only the two folders are made here. The trash and the move-aside folders are left missing, so
  // the copy has to create them itself.
  void SetUp() override {
    MakeFolder(m_srcDir);
    MakeFolder(m_dstDir);
  }

  std::string Src(const std::string& name) const { return m_srcDir + "/" + name; }
  std::string Dst(const std::string& name) const { return m_dstDir + "/" + name; }

  // The time is set last because writing the contents would stamp the file anew. The chmod makes
  // the mode exact whatever the umask is.
  void MakeSource(const std::string& path, const std::string& contents, mode_t mode = 0644) {
    WriteFileBytes(path, contents);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    SetWriteTime(path, kSourceTime);
  }

  // Returns 1 for success and 0 for failure. m_error is shared by the calls of one test, and a
  // success is expected to leave it empty even after an earlier failure.
  int Copy(const CCopyRequest& req, const CRenameOps& ops = CRenameOps()) {
    return CopyOneFile(req, m_error, m_buffers, m_clock, ops);
  }

  // The trash entry whose .trashinfo records path, with its contents; empty when none.
  std::string TrashedAs(const std::string& path, std::string* contents = nullptr) const {
    // The closing line break makes the match exact: without it, looking for a.txt would also find
    // an entry recorded for a.txt2.
    const std::string wanted = "Path=" + PercentEncodePath(path) + "\n";
    // Until something has been trashed there is no info folder, which counts as no entry found.
    DIR* dir = ::opendir((m_trash + "/info").c_str());
    if (!dir) return std::string();
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      // The length test skips "." and ".." and keeps the subtraction of the ten bytes of
      // ".trashinfo" from going below zero.
      if (name.size() <= 10 || ReadFileBytes(m_trash + "/info/" + name).find(wanted) == std::string::npos) continue;
      found = name.substr(0, name.size() - 10);  // without ".trashinfo"
    }
    ::closedir(dir);
    // An info record and its trashed file share one name, so the name found under info also leads
    // to the contents under files.
    if (!found.empty() && contents) *contents = ReadFileBytes(m_trash + "/files/" + found);
    return found;
  }

  // Has to stay the first member: the paths and the environment value below are built from it, and
  // members are initialised in the order they are declared.
  CTempDir m_dir;
  // Sends the trash into the temporary folder, at the place m_trash names, so the user's own trash
  // is not touched.
  CScopedEnv m_dataHome{"XDG_DATA_HOME", (m_dir / "data").c_str()};
  CScopedEnv m_tz{"TZ", "UTC"};
  CFakeClock m_clock;
  CCopyBuffers m_buffers = TestBuffers(4096);
  const std::string m_srcDir = m_dir / "src";
  const std::string m_dstDir = m_dir / "dst";
  const std::string m_trash = m_dir / "data/Trash";
  std::string m_error;
};

// Walks the 16 combinations of four modes, safe overwrite on or off, and a previous file present
// or not.
TEST_F(CopyOneFileTest, EveryModeLeavesTheNewCopyUnderItsNameAndThePreviousFileWhereTheModeSendsIt) {
  const std::string newData(10000, 'n');
  for (int32_t mode = 0; mode <= 3; ++mode) {
    for (const bool safe : {false, true}) {
      for (const bool exists : {false, true}) {
        // Gives names such as "m2 s1 e1.txt". With one name per combination, a file left by one
        // round cannot satisfy the checks of another.
        const std::string name = StrPrintf("m%d s%d e%d.txt", mode, safe, exists);
        SCOPED_TRACE(name);
        MakeSource(Src(name), newData);
        ino_t previousInode = 0;
        if (exists) {
          WriteFileBytes(Dst(name), "previous");
          // The inode number tells a file that was rewritten from one that was replaced, which the
          // contents alone cannot show.
          previousInode = LStat(Dst(name)).st_ino;
        }
        CCopyRequest req = MakeRequest(Src(name), Dst(name), exists, mode, safe);
        // Set in every mode, so that the later check can prove that only mode 3 puts something
        // there.
        req.moveAside = m_dir / ("old/" + name);
        const int result = Copy(req);

        EXPECT_TRUE(AsideNames(m_dstDir).empty());
        EXPECT_EQ(ReadFileBytes(Src(name)), newData);
        if (exists && mode == kOverwriteNone) {
          // A new file only: one that is there is never replaced.
          EXPECT_EQ(result, 0);
          // The from path is the aside name: the copy was already written there, and the last
          // rename refused to replace the file it found.
          EXPECT_EQ(m_error, RenameMessage(Dst("B0#@_" + name), Dst(name), EEXIST));
          EXPECT_EQ(ReadFileBytes(Dst(name)), "previous");
          continue;
        }
        ASSERT_EQ(result, 1) << m_error;
        EXPECT_EQ(m_error, "");
        EXPECT_EQ(ReadFileBytes(Dst(name)), newData);
        EXPECT_EQ(LStat(Dst(name)).st_mtim.tv_nsec, kSourceTime.tv_nsec);
        EXPECT_EQ(LStat(Dst(name)).st_mtim.tv_sec, kSourceTime.tv_sec);
        // Written in place only when overwriting without safe overwrite.
        if (exists) {
          // Compares two truths, so it checks both directions: the inode stays for mode 1 without
          // safe overwrite, and changes in each other case that had a previous file.
          EXPECT_EQ(LStat(Dst(name)).st_ino == previousInode, mode == 1 && !safe);
        }
        std::string trashed;
        // The exact name can be expected because each name reaches the trash once. Outside mode 2
        // the lookup has to come back empty.
        EXPECT_EQ(TrashedAs(Dst(name), &trashed), exists && mode == 2 ? name : "");
        if (exists && mode == 2) {
          EXPECT_EQ(trashed, "previous");
        }
        EXPECT_EQ(Exists(req.moveAside), exists && mode == 3);
        if (exists && mode == 3) {
          EXPECT_EQ(ReadFileBytes(req.moveAside), "previous");
        }
      }
    }
  }
}

TEST_F(CopyOneFileTest, TheMoveAsidePathGetsItsMissingFoldersAndATakenNameGetsANumber) {
  const std::string aside = m_dir / "old/20040506/sub/a.txt";
  // The first round has to create three levels of folders. The second finds a.txt taken there and
  // must leave it alone, so its previous file becomes "a (2).txt", with the number ahead of the
  // extension.
  for (const char* previous : {"first previous", "second previous"}) {
    MakeSource(Src("a.txt"), "new");
    WriteFileBytes(Dst("a.txt"), previous);
    CCopyRequest req = MakeRequest(Src("a.txt"), Dst("a.txt"), true, kOverwriteMoveAside, false);
    req.moveAside = aside;
    ASSERT_EQ(Copy(req), 1) << m_error;
    EXPECT_EQ(ReadFileBytes(Dst("a.txt")), "new");
  }
  EXPECT_EQ(ReadFileBytes(aside), "first previous");
  EXPECT_EQ(ReadFileBytes(m_dir / "old/20040506/sub/a (2).txt"), "second previous");
  EXPECT_TRUE(AsideNames(m_dstDir).empty());
}

TEST_F(CopyOneFileTest, TheTrashKeepsEachPreviousFileUnderItsOwnNameAndPath) {
  for (const char* previous : {"first previous", "second previous"}) {
    MakeSource(Src("my file.txt"), "new");
    WriteFileBytes(Dst("my file.txt"), previous);
    ASSERT_EQ(Copy(MakeRequest(Src("my file.txt"), Dst("my file.txt"), true, kOverwriteToTrash, true)), 1)
        << m_error;
  }
  // The first file trashed keeps the plain name and the later one gets the number, so an entry
  // already in the trash is not replaced.
  EXPECT_EQ(ReadFileBytes(m_trash + "/files/my file.txt"), "first previous");
  EXPECT_EQ(ReadFileBytes(m_trash + "/files/my file.2.txt"), "second previous");
  const std::string path = "Path=" + PercentEncodePath(Dst("my file.txt")) + "\n";
  // With safe overwrite the previous file has been swapped to an aside name before it is trashed.
  // The record must still give the destination path, or restoring it would bring back the aside
  // name.
  EXPECT_NE(ReadFileBytes(m_trash + "/info/my file.txt.trashinfo").find(path), std::string::npos);
  EXPECT_NE(ReadFileBytes(m_trash + "/info/my file.2.txt.trashinfo").find(path), std::string::npos);
  EXPECT_EQ(path.find("#@_"), std::string::npos);
}

// The verification reads the source again: a clock hook changes it at the moment the
// verification opens it, once the copy under its aside name is complete.
TEST_F(CopyOneFileTest, AFailedVerificationKeepsThePreviousFileAndDropsTheNewCopy) {
  const std::string data(10000, 'v');
  // change spoils the source and message gives the error text expected for it. Both take the
  // source path, since each round uses its own file.
  struct CCase {
    const char* label;
    std::function<void(const std::string&)> change;
    std::function<std::string(const std::string&)> message;
  };
  // The first change keeps the length at 10000 and alters only the last byte, so just a comparison
  // of contents up to the end can find it. The second makes the source one byte longer.
  const std::vector<CCase> cases = {
      {"contents", [](const std::string& m) { WriteFileBytes(m, std::string(9999, 'v') + "x"); },
       [](const std::string& m) {
         return "ｺﾋﾟｰ元とｺﾋﾟｰ先のﾌｧｲﾙ内容に相違があります\nｺﾋﾟｰは失敗している可能性があります\n" + m;
       }},
      {"size", [](const std::string& m) { WriteFileBytes(m, std::string(10001, 'v')); },
       [](const std::string& m) {
         return "ｺﾋﾟｰ元ｻｲｽﾞとｺﾋﾟｰ先ｻｲｽﾞに相違があります\nｺﾋﾟｰは失敗している可能性があります\n" + m;
       }},
      // An open that fails for good carries the system's text.
      {"open",
       [](const std::string& m) {
         ::unlink(m.c_str());
         // The link leads nowhere, so an open that followed it would report a missing file. ELOOP
         // shows that the source is opened without following links.
         ASSERT_EQ(::symlink("elsewhere", m.c_str()), 0);
       },
       [](const std::string& m) { return "ファイルをオープンすることができません\n" + m + "\n" + SystemErrorText(ELOOP); }},
  };
  for (const CCase& c : cases) {
    for (const int32_t mode : {1, 2, 3}) {
      const std::string name = StrPrintf("%s%d", c.label, mode);
      SCOPED_TRACE(name);
      MakeSource(Src(name), data);
      WriteFileBytes(Dst(name), "previous");
      CCopyRequest req = MakeRequest(Src(name), Dst(name), true, mode, true);
      req.verify = true;
      req.moveAside = m_dir / ("old/" + name);
      CHookClock clock;
      bool changed = false;
      // The hook runs whenever the copy reads the clock, which happens many times, so it has to
      // work out for itself when the right moment has come.
      clock.m_fnHook = [&] {
        const std::vector<std::string> asides = AsideNames(m_dstDir);
        // Waits until there is exactly one aside file and it has its full 10000 bytes. A change
        // made sooner would be copied along with the rest, and the verification would find nothing
        // wrong.
        if (changed || asides.size() != 1 || LStat(Dst(asides[0])).st_size != 10000) return;
        changed = true;
        c.change(req.src);
      };
      EXPECT_EQ(CopyOneFile(req, m_error, m_buffers, clock), 0);
      // Shows that the failure came from the planned change and not from some other cause.
      EXPECT_TRUE(changed);
      EXPECT_EQ(m_error, c.message(req.src));
      EXPECT_EQ(ReadFileBytes(Dst(name)), "previous");
      EXPECT_TRUE(AsideNames(m_dstDir).empty());
      // Verification comes before placement, so the previous file must not have gone to the trash
      // or the move-aside folder by the time it fails.
      EXPECT_EQ(TrashedAs(Dst(name)), "");
      EXPECT_FALSE(Exists(req.moveAside));
    }
  }
  // Unchanged, the same copy passes.
  MakeSource(Src("same"), data);
  WriteFileBytes(Dst("same"), "previous");
  // The counterpart to the cases above: with the source left alone, the same size and settings
  // must pass, so verification does not simply refuse everything.
  CCopyRequest req = MakeRequest(Src("same"), Dst("same"), true, 1, true);
  req.verify = true;
  ASSERT_EQ(Copy(req), 1) << m_error;
  EXPECT_EQ(ReadFileBytes(Dst("same")), data);
}

// In the table the high byte of a setting names the bits to leave and the low byte the bits to
// switch on. Code 0x03 with 0x0E40 keeps 0x02 because 0x0E holds it, gains 0x40 and keeps 0x01,
// which gives 0x43. Bit 0x01 stays in every row, even with a setting of zero.
TEST(ApplyAttributeSetting, LeavesSetsOrClearsEachAttribute) {
  struct CCase {
    int32_t code, setting, expected;
  };
  const CCase cases[] = {
      {0x01, 0x4E00, 0x01}, {0x4F, 0x4E00, 0x4F},  // everything left as it is
      {0x03, 0x4C00, 0x01},                        // read-only off, the rest left
      {0x01, 0x4C02, 0x03},                        // read-only on
      {0x03, 0x0E40, 0x43}, {0x01, 0x0E40, 0x41},  // archive on whatever the source had
      {0x4F, 0x0000, 0x01},                        // nothing named: everything off
      {0x21, 0x4E00, 0x01},                        // volume label and folder bits always go
      {0x31, 0x7E00, 0x31},                        // ... unless left
      {0x103, 0x4C00, 0x101},                      // bits the setting does not rule stay
  };
  for (const CCase& c : cases) {
    EXPECT_EQ(ApplyAttributeSetting(c.code, c.setting), c.expected) << std::hex << c.code << " " << c.setting;
  }
}

TEST_F(CopyOneFileTest, TheCopyGetsTheSourcesAttributesWithTheSettingApplied) {
  struct CCase {
    mode_t source;
    int32_t setting;
    mode_t expected;
  };
  // Read-only is judged by the owner's write bit alone. Switching it off adds that bit, so 0460
  // becomes 0660; switching it on removes all three write bits, so 0664 becomes 0444. A request
  // whose setting is 0 leaves the mode as it is, while ApplyAttributeSetting given 0 clears the
  // bit.
  const CCase cases[] = {
      {0444, 0, 0444},       // a read-only source arrives read-only
      {0444, 0x4C00, 0644},  // read-only off: writable for its owner
      {0444, 0x4E00, 0444},  // the default leaves everything
      {0640, 0x4E00, 0640},
      {0460, 0x4C00, 0660},  // not writable by its owner is read-only
      {0664, 0x4C02, 0444},  // read-only on: no write permission for anyone
      {0600, 0x4C00, 0600},
  };
  // Both ways of writing are tried, since an existing file brings a mode of its own that the
  // source's must replace.
  for (const bool inPlace : {false, true}) {
    for (const CCase& c : cases) {
      const std::string name = StrPrintf("f%o-%x-%d", c.source, c.setting, inPlace);
      SCOPED_TRACE(name);
      MakeSource(Src(name), "data", c.source);
      if (inPlace) WriteFileBytes(Dst(name), "previous");
      CCopyRequest req = MakeRequest(Src(name), Dst(name), inPlace, kOverwriteInPlace, false);
      req.setAttr = c.setting;
      ASSERT_EQ(Copy(req), 1) << m_error;
      EXPECT_EQ(LStat(Dst(name)).st_mode & 07777, c.expected);
      // Checked after the mode so that applying the attributes is known not to cost the copy its
      // time.
      EXPECT_EQ(LStat(Dst(name)).st_mtim.tv_nsec, kSourceTime.tv_nsec);
    }
  }
}

TEST_F(CopyOneFileTest, MovingDeletesTheSourceOnlyAfterTheCopySucceeded) {
  // The source is read-only on purpose: deleting a file needs write permission on its folder, not
  // on the file, so the move must still succeed.
  MakeSource(Src("a.txt"), "new", 0444);
  WriteFileBytes(Dst("a.txt"), "previous");
  CCopyRequest req = MakeRequest(Src("a.txt"), Dst("a.txt"), true, kOverwriteMoveAside, true);
  req.move = true;
  // A plain file where a folder is needed makes the move aside fail after the new copy has been
  // written, the point at which deleting the source too early would do harm.
  WriteFileBytes(m_dir / "blocked", "a file where the move-aside folder should be");
  req.moveAside = m_dir / "blocked/a.txt";
  EXPECT_EQ(Copy(req), 0);
  EXPECT_EQ(ReadFileBytes(Src("a.txt")), "new");

  // The same request is repeated with a usable path. That "previous" then arrives there shows that
  // the failed try had put the old file back under its name.
  req.moveAside = m_dir / "old/a.txt";
  ASSERT_EQ(Copy(req), 1) << m_error;
  EXPECT_FALSE(Exists(Src("a.txt")));
  EXPECT_EQ(ReadFileBytes(Dst("a.txt")), "new");
  EXPECT_EQ(ReadFileBytes(m_dir / "old/a.txt"), "previous");
}

TEST_F(CopyOneFileTest, ALinkIsCopiedAsALinkWithItsOwnTime) {
  WriteFileBytes(Src("target.txt"), "target contents");
  ASSERT_EQ(::symlink("target.txt", Src("link").c_str()), 0);
  // The link needs a time of its own, different from its target's, or the checks below could not
  // tell which of the two was copied.
  SetWriteTime(Src("link"), kSourceTime);
  ASSERT_EQ(Copy(MakeRequest(Src("link"), Dst("link"), false, kOverwriteInPlace, false)), 1) << m_error;
  EXPECT_TRUE(S_ISLNK(LStat(Dst("link")).st_mode));
  EXPECT_EQ(LinkText(Dst("link")), "target.txt");
  EXPECT_EQ(LStat(Dst("link")).st_mtim.tv_sec, kSourceTime.tv_sec);
  EXPECT_EQ(LStat(Dst("link")).st_mtim.tv_nsec, kSourceTime.tv_nsec);
  // The target must not be brought along: the copy takes the link's text and does not follow it.
  EXPECT_FALSE(Exists(Dst("target.txt")));

  // A changed link replaces its previous copy, never writing through it, in every mode.
  for (const int32_t mode : {1, 2, 3}) {
    // Each round replaces what the one before left. Mode 1 leaves other1, mode 2 trashes other1
    // and leaves other2, and mode 3 moves other2 aside, which is why old/link is expected to read
    // "other2".
    SCOPED_TRACE(mode);
    ASSERT_EQ(::unlink(Src("link").c_str()), 0);
    const std::string text = "other" + std::to_string(mode);
    ASSERT_EQ(::symlink(text.c_str(), Src("link").c_str()), 0);
    CCopyRequest req = MakeRequest(Src("link"), Dst("link"), true, mode, false);
    req.verify = true;
    req.moveAside = m_dir / "old/link";
    ASSERT_EQ(Copy(req), 1) << m_error;
    EXPECT_EQ(LinkText(Dst("link")), text);
    EXPECT_TRUE(AsideNames(m_dstDir).empty());
  }
  // The trashed entry must itself be a link; a plain file here would mean the link had been
  // followed on its way to the trash.
  EXPECT_TRUE(S_ISLNK(LStat(m_trash + "/files/link").st_mode));
  EXPECT_EQ(LinkText(m_dir / "old/link"), "other2");
  EXPECT_EQ(ReadFileBytes(Src("target.txt")), "target contents");
}

TEST_F(CopyOneFileTest, ADestinationThatIsNoRegularFileOrIsTheSourceItselfIsRefused) {
  MakeSource(Src("a.txt"), "new");
  // A link to a file outside: nothing may be written through it, in any mode.
  WriteFileBytes(m_dir / "outside", "outside");
  ASSERT_EQ(::symlink((m_dir / "outside").c_str(), Dst("a.txt").c_str()), 0);
  for (const int32_t mode : {0, 1, 2, 3}) {
    for (const bool safe : {false, true}) {
      EXPECT_EQ(Copy(MakeRequest(Src("a.txt"), Dst("a.txt"), true, mode, safe)), 0);
      // The text is the one for opening and not the rename text, even in the mode that never
      // overwrites, so the destination is examined before a copy is placed.
      EXPECT_EQ(m_error, OpenMessage(Dst("a.txt"), ELOOP));
    }
  }
  EXPECT_EQ(ReadFileBytes(m_dir / "outside"), "outside");
  EXPECT_TRUE(S_ISLNK(LStat(Dst("a.txt")).st_mode));

  MakeFolder(Dst("folder"));
  MakeSource(Src("folder"), "new");
  EXPECT_EQ(Copy(MakeRequest(Src("folder"), Dst("folder"), true, 1, true)), 0);
  EXPECT_EQ(m_error, OpenMessage(Dst("folder"), EISDIR));

  // The source itself under another name: a hard link, or its folder reached twice.
  ASSERT_EQ(::link(Src("folder").c_str(), Dst("hard").c_str()), 0);
  EXPECT_EQ(Copy(MakeRequest(Src("folder"), Dst("hard"), true, 1, true)), 0);
  EXPECT_EQ(m_error, OpenMessage(Dst("hard"), EBUSY));
  // Reaches the source folder through a link. The two paths differ as text, so comparing strings
  // would not reveal that they are one file, and with move set the only copy could be deleted.
  ASSERT_EQ(::symlink(m_srcDir.c_str(), (m_dir / "again").c_str()), 0);
  for (const int32_t mode : {1, 2, 3}) {
    CCopyRequest req = MakeRequest(Src("folder"), m_dir / "again/folder", true, mode, true);
    req.move = true;
    req.moveAside = m_dir / "old/folder";
    EXPECT_EQ(Copy(req), 0);
    EXPECT_EQ(m_error, OpenMessage(m_dir / "again/folder", EBUSY));
  }
  EXPECT_EQ(ReadFileBytes(Src("folder")), "new");
  // The linked folder is the source folder, so an aside file from the last loop would show up here
  // and not in the destination.
  EXPECT_TRUE(AsideNames(m_srcDir).empty());
  EXPECT_TRUE(AsideNames(m_dstDir).empty());
}

// The scan found nothing under the name, but by the time of the copy something holds it:
// the copy never replaces it, says why, and leaves no aside file; a move keeps its source.
TEST_F(CopyOneFileTest, ANewFileWhoseNameWasTakenAfterTheScanIsNotCopied) {
  for (const int32_t mode : {0, 1, 2, 3}) {
    for (const bool safe : {false, true}) {
      SCOPED_TRACE(StrPrintf("mode %d safe %d", mode, safe));
      MakeSource(Src("a.txt"), "new");
      MakeSource(Src("b.txt"), "new");
      // The false argument stands for a scan that found nothing under the name, while the file
      // written below is what the copy then meets.
      CCopyRequest toFile = MakeRequest(Src("a.txt"), Dst("a.txt"), false, mode, safe);
      CCopyRequest toFifo = MakeRequest(Src("b.txt"), Dst("b.txt"), false, mode, safe);
      toFile.move = toFifo.move = true;
      toFile.moveAside = toFifo.moveAside = m_dir / "old";
      WriteFileBytes(Dst("a.txt"), "someone else's");
      // A time far from the present, together with the inode, shows whether the other file was
      // rewritten or swapped even if its contents still match.
      SetWriteTime(Dst("a.txt"), {1000000000, 0});
      const ino_t inode = LStat(Dst("a.txt")).st_ino;
      ASSERT_EQ(::mkfifo(Dst("b.txt").c_str(), 0600), 0);

      EXPECT_EQ(Copy(toFile), 0);
      // A regular file is noticed only by the last rename, which does not replace. The named pipe
      // below is refused with the text for opening instead.
      EXPECT_EQ(m_error, RenameMessage(Dst("B0#@_a.txt"), Dst("a.txt"), EEXIST));
      EXPECT_EQ(Copy(toFifo), 0);
      EXPECT_EQ(m_error, OpenMessage(Dst("b.txt"), ENOTSUP));

      EXPECT_EQ(ReadFileBytes(Dst("a.txt")), "someone else's");
      EXPECT_EQ(LStat(Dst("a.txt")).st_ino, inode);
      EXPECT_EQ(LStat(Dst("a.txt")).st_mtim.tv_sec, 1000000000);
      EXPECT_TRUE(S_ISFIFO(LStat(Dst("b.txt")).st_mode));
      EXPECT_TRUE(AsideNames(m_dstDir).empty());
      EXPECT_EQ(ReadFileBytes(Src("a.txt")), "new");
      EXPECT_EQ(ReadFileBytes(Src("b.txt")), "new");
      // Even the mode that moves files aside must not carry off a file that the scan did not know
      // about.
      EXPECT_FALSE(Exists(m_dir / "old"));
      // Both names are freed for the next round, as mkfifo fails where something already exists.
      ASSERT_EQ(::unlink(Dst("a.txt").c_str()), 0);
      ASSERT_EQ(::unlink(Dst("b.txt").c_str()), 0);
    }
  }
}

TEST_F(CopyOneFileTest, OverwritingAReadOnlyFileInPlaceFailsAndSafeOverwriteSucceeds) {
  // As root the read-only bit would not stop the write, and the first half of this test would
  // fail.
  RunUnprivileged(m_dir, [](const std::string& work) {
    CFakeClock clock;
    CCopyBuffers buffers = TestBuffers(4096);
    std::string error;
    WriteFileBytes(work + "/src", "new");
    WriteFileBytes(work + "/dst", "previous");
    ASSERT_EQ(::chmod((work + "/dst").c_str(), 0444), 0);
    CCopyRequest req = MakeRequest(work + "/src", work + "/dst", true, kOverwriteInPlace, false);
    EXPECT_EQ(CopyOneFile(req, error, buffers, clock), 0);
    EXPECT_EQ(error, OpenMessage(work + "/dst", EACCES));
    EXPECT_EQ(ReadFileBytes(work + "/dst"), "previous");
    EXPECT_TRUE(AsideNames(work).empty());

    // Safe overwrite writes a new file and renames it into place. That needs write permission on
    // the folder only, so the read-only file no longer stands in the way.
    req.safe = true;
    ASSERT_EQ(CopyOneFile(req, error, buffers, clock), 1) << error;
    EXPECT_EQ(ReadFileBytes(work + "/dst"), "new");
    EXPECT_TRUE(AsideNames(work).empty());
  });
}

// Renames that fail where the test says, on top of the system's.
struct CFailingRenames {
  // The functions hold a pointer to this object, so it must outlive the copy that uses them. A
  // refused call touches nothing on disk, and the counters include refused calls.
  CRenameOps Ops() {
    CRenameOps ops;
    ops.m_fnRename = [this](const std::string& from, const std::string& to, int* error) {
      ++renames;
      if (failRename && failRename(from, to)) return FailWith(error, EIO);
      return RenameNoReplace(from, to, error);
    };
    ops.m_fnExchange = [this](const std::string& a, const std::string& b, int* error) {
      ++exchanges;
      // EINVAL stands for a file system that cannot exchange two names, and the copy then turns to
      // single renames. The EIO below is a real failure, which ends the copy without that detour.
      if (!canExchange) return FailWith(error, EINVAL);
      // Gets the number of the call counting from 1, so a case can let the swap through and refuse
      // the swap back.
      if (failExchange && failExchange(exchanges)) return FailWith(error, EIO);
      return ExchangePaths(a, b, error);
    };
    return ops;
  }
  bool canExchange = true;
  std::function<bool(int)> failExchange;
  std::function<bool(const std::string&, const std::string&)> failRename;
  int renames = 0;
  int exchanges = 0;
};

TEST_F(CopyOneFileTest, WithoutExchangeSingleRenamesReachTheSameEnd) {
  for (const int32_t mode : {1, 2, 3}) {
    const std::string name = "f" + std::to_string(mode);
    SCOPED_TRACE(name);
    MakeSource(Src(name), "new");
    WriteFileBytes(Dst(name), "previous");
    CCopyRequest req = MakeRequest(Src(name), Dst(name), true, mode, true);
    req.moveAside = m_dir / ("old/" + name);
    CFailingRenames renames;
    renames.canExchange = false;
    ASSERT_EQ(Copy(req, renames.Ops()), 1) << m_error;
    // Proves that the single renames were really used; otherwise the test could pass without ever
    // leaving the exchange path.
    EXPECT_GT(renames.renames, 0);
    EXPECT_EQ(ReadFileBytes(Dst(name)), "new");
    EXPECT_TRUE(AsideNames(m_dstDir).empty());
    std::string trashed;
    EXPECT_EQ(TrashedAs(Dst(name), &trashed), mode == 2 ? name : "");
    if (mode == 2) {
      EXPECT_EQ(trashed, "previous");
    }
    if (mode == 3) {
      EXPECT_EQ(ReadFileBytes(req.moveAside), "previous");
    }
  }
}

TEST_F(CopyOneFileTest, AFailedPlacementLeavesEveryFileWhereTheTableSays) {
  // Describes one failure and the three names to look at afterwards. The failing functions may be
  // null, which means that nothing is refused there.
  struct CCase {
    const char* label;
    int32_t mode;
    bool canExchange;
    std::function<bool(int)> failExchange;
    std::function<bool(const std::string&, const std::string&)> failRename;
    bool blockAway;           // the trash or the move-aside folder cannot be used
    const char* dstHolds;     // "" for nothing
    const char* asideHolds;   // B0#@_ name; "" for nothing
    const char* aside1Holds;  // B1#@_ name
  };
  // Matches each target without the aside mark, which covers putting the new copy in place as well
  // as putting the previous file back.
  auto intoDst = [](const std::string&, const std::string& to) { return to.find("#@_") == std::string::npos; };
  // B0#@_ is the new copy's aside name, B1#@_ the previous file's.
  auto fromNew = [](const std::string& from, const std::string&) { return from.find("B0#@_") != std::string::npos; };
  auto fromDst = [](const std::string& from, const std::string&) { return from.find("#@_") == std::string::npos; };
  // In "swap back" the first exchange puts the new copy under its name, the trash fails and the
  // second exchange fails too, so the two files stay swapped. In "into N and back" the previous
  // file is already at B1 when both renames into the name fail, so the name holds nothing and both
  // files stay aside. Where the previous file is back in place, a failed swap or rename drops the
  // new copy, but a failed trash or move aside keeps it at B0.
  const std::vector<CCase> cases = {
      {"swap", 1, true, [](int) { return true; }, nullptr, false, "previous", "", ""},
      {"trash", 2, true, nullptr, nullptr, true, "previous", "new", ""},
      {"move", 3, true, nullptr, nullptr, true, "previous", "new", ""},
      {"swap back", 2, true, [](int n) { return n == 2; }, nullptr, true, "new", "previous", ""},
      {"aside", 1, false, nullptr, fromDst, false, "previous", "", ""},
      {"into N", 1, false, nullptr, fromNew, false, "previous", "", ""},
      {"into N and back", 1, false, nullptr, intoDst, false, "", "new", "previous"},
      {"trash, no swap", 2, false, nullptr, nullptr, true, "previous", "new", ""},
      {"into N after the move", 3, false, nullptr, intoDst, false, "", "new", ""},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.label);
    CTempDir dir;
    CScopedEnv dataHome("XDG_DATA_HOME", (dir / "data").c_str());
    const std::string src = dir / "src.txt";
    const std::string dst = dir / "a.txt";
    WriteFileBytes(src, "new");
    WriteFileBytes(dst, "previous");
    // Plain files take the places of the trash and the move-aside folder, so neither can be
    // created or entered.
    if (c.blockAway) {
      MakeFolder(dir / "data");
      WriteFileBytes(dir / "data/Trash", "in the way");
      WriteFileBytes(dir / "old", "in the way");
    }
    CCopyRequest req = MakeRequest(src, dst, true, c.mode, true);
    req.moveAside = dir / "old/a.txt";
    req.move = true;
    CFailingRenames renames;
    renames.canExchange = c.canExchange;
    renames.failExchange = c.failExchange;
    renames.failRename = c.failRename;
    EXPECT_EQ(Copy(req, renames.Ops()), 0);
    EXPECT_NE(m_error, "");
    // None of the files in these cases is empty, so an empty text can only mean that the name does
    // not exist.
    EXPECT_EQ(Exists(dst) ? ReadFileBytes(dst) : "", c.dstHolds);
    EXPECT_EQ(Exists(dir / "B0#@_a.txt") ? ReadFileBytes(dir / "B0#@_a.txt") : "", c.asideHolds);
    EXPECT_EQ(Exists(dir / "B1#@_a.txt") ? ReadFileBytes(dir / "B1#@_a.txt") : "", c.aside1Holds);
    EXPECT_EQ(ReadFileBytes(src), "new");  // a failed copy never moves
    if (std::string(c.label) == "into N after the move") {
      // The previous file had already reached its new place when the rename failed. It is not
      // fetched back, so this is the only place that still holds it.
      EXPECT_EQ(ReadFileBytes(dir / "old/a.txt"), "previous");
    }
  }
}

// Every write stamps a file with the time of the write: were the previous file rewritten
// under its own name, a copy killed half-way would leave a cut file there that looks
// newer than its source and is never copied again.
TEST_F(CopyOneFileTest, AnInPlaceOverwriteTakesTheNameBackOnlyWhenCompleteWithTheSourcesTime) {
  const std::string newData(100000, 'n');
  MakeSource(Src("a.txt"), newData);
  WriteFileBytes(Dst("a.txt"), "previous");
  // A second name for the same inode: it shows the new data only if the existing file is
  // rewritten, and would keep "previous" if a new file took its place.
  ASSERT_EQ(::link(Dst("a.txt").c_str(), (m_dir / "hard-link").c_str()), 0);
  const ino_t inode = LStat(Dst("a.txt")).st_ino;
  bool checked = false;
  CRenameOps ops;
  // Looks in at the rename into the final name, the one moment at which the order of the steps can
  // be seen from outside.
  ops.m_fnRename = [&](const std::string& from, const std::string& to, int* error) {
    if (to == Dst("a.txt")) {
      // The moment the file takes its name back: until then the name holds nothing.
      checked = true;
      EXPECT_FALSE(Exists(Dst("a.txt")));
      EXPECT_EQ(ReadFileBytes(from), newData);
      EXPECT_EQ(LStat(from).st_mtim.tv_sec, kSourceTime.tv_sec);
      EXPECT_EQ(LStat(from).st_mtim.tv_nsec, kSourceTime.tv_nsec);
    }
    return RenameNoReplace(from, to, error);
  };
  ASSERT_EQ(Copy(MakeRequest(Src("a.txt"), Dst("a.txt"), true, kOverwriteInPlace, false), ops), 1) << m_error;
  // The checks inside the function count only if it was called for this name, so that has to be
  // confirmed as well.
  EXPECT_TRUE(checked);
  EXPECT_EQ(ReadFileBytes(Dst("a.txt")), newData);
  EXPECT_EQ(LStat(Dst("a.txt")).st_ino, inode);  // the same file: its other links see it
  EXPECT_EQ(ReadFileBytes(m_dir / "hard-link"), newData);
  EXPECT_TRUE(AsideNames(m_dstDir).empty());
}

TEST_F(CopyOneFileTest, AnInPlaceOverwriteWhoseRenamesFailLeavesTheFilesWhereTheTableSays) {
  struct CCase {
    const char* label;
    // Picks the rename by its target: stepping aside goes to a name with the mark, coming back
    // goes to one without it.
    std::function<bool(const std::string&)> failInto;  // the rename into this path fails
    const char* dstHolds;    // "" for nothing
    const char* asideHolds;  // B0#@_a.txt
    int result;
  };
  const std::vector<CCase> cases = {
      // A folder that takes no rename: the file is rewritten under its own name.
      {"no step aside", [](const std::string& to) { return to.find("#@_") != std::string::npos; }, "new", "", 1},
      // The name cannot be taken back: the complete copy stays aside, and says so.
      {"no way back", [](const std::string& to) { return to.find("#@_") == std::string::npos; }, "", "new", 0},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.label);
    CTempDir dir;
    WriteFileBytes(dir / "src.txt", "new");
    WriteFileBytes(dir / "a.txt", "previous");
    CFailingRenames renames;
    renames.failRename = [&c](const std::string&, const std::string& to) { return c.failInto(to); };
    EXPECT_EQ(Copy(MakeRequest(dir / "src.txt", dir / "a.txt", true, kOverwriteInPlace, false), renames.Ops()),
              c.result);
    // The first case ends in success and so must leave no message, although one of its renames was
    // refused on the way.
    EXPECT_EQ(m_error, c.result ? "" : RenameMessage(dir / "B0#@_a.txt", dir / "a.txt", EIO));
    EXPECT_EQ(Exists(dir / "a.txt") ? ReadFileBytes(dir / "a.txt") : "", c.dstHolds);
    EXPECT_EQ(Exists(dir / "B0#@_a.txt") ? ReadFileBytes(dir / "B0#@_a.txt") : "", c.asideHolds);
  }
}

TEST_F(CopyOneFileTest, AnInPlaceOverwriteInAFolderThatMayNotBeWrittenRewritesTheFileUnderItsName) {
  RunUnprivileged(m_dir, [](const std::string& work) {
    CFakeClock clock;
    CCopyBuffers buffers = TestBuffers(4096);
    std::string error;
    MakeFolder(work + "/shut");
    WriteFileBytes(work + "/src", "new");
    WriteFileBytes(work + "/shut/dst", "previous");
    // Without write permission on the folder no name in it can be changed, but the file itself can
    // still be written, which is the one way left to update it.
    ASSERT_EQ(::chmod((work + "/shut").c_str(), 0555), 0);
    const CCopyRequest req = MakeRequest(work + "/src", work + "/shut/dst", true, kOverwriteInPlace, false);
    EXPECT_EQ(CopyOneFile(req, error, buffers, clock), 1) << error;
    EXPECT_EQ(ReadFileBytes(work + "/shut/dst"), "new");
    EXPECT_TRUE(AsideNames(work + "/shut").empty());
    // The permission is given back so that the folder can be emptied and removed afterwards.
    ASSERT_EQ(::chmod((work + "/shut").c_str(), 0755), 0);
  });
}

TEST_F(CopyOneFileTest, FailureMessagesNameThePathsAndCarryTheSystemsText) {
  MakeSource(Src("a.txt"), "new");
  WriteFileBytes(Dst("a.txt"), "previous");
  CCopyRequest req = MakeRequest(Src("a.txt"), Dst("a.txt"), true, kOverwriteToTrash, true);
  MakeFolder(m_dir / "data");
  // With a plain file in the place of the trash folder, the system answers ENOTDIR, which the
  // expected text repeats.
  WriteFileBytes(m_trash, "in the way");
  EXPECT_EQ(Copy(req), 0);
  EXPECT_EQ(m_error, "ゴミ箱へ移動できない\n" + Dst("a.txt") + "\n" + SystemErrorText(ENOTDIR));
  // The failed try left its complete copy under the aside name. It is removed so that the next try
  // gets B0 again, the name the last message of this group expects.
  ASSERT_EQ(::unlink(Dst("B0#@_a.txt").c_str()), 0);

  req.mode = kOverwriteMoveAside;
  WriteFileBytes(m_dir / "old", "in the way");
  req.moveAside = m_dir / "old/a.txt";
  EXPECT_EQ(Copy(req), 0);
  EXPECT_EQ(m_error,
            "ﾌｧｲﾙ移動できない\n" + Dst("a.txt") + " → " + req.moveAside + "\n" + SystemErrorText(ENOTDIR));
  ASSERT_EQ(::unlink(Dst("B0#@_a.txt").c_str()), 0);

  CFailingRenames renames;
  renames.failExchange = [](int) { return true; };
  req.mode = kOverwriteInPlace;
  EXPECT_EQ(Copy(req, renames.Ops()), 0);
  // A failed exchange is reported with the same text as a failed rename, from the aside name to
  // the final one.
  EXPECT_EQ(m_error, RenameMessage(Dst("B0#@_a.txt"), Dst("a.txt"), EIO));

  // The source cannot go: the copy stands and the source stays.
  RunUnprivileged(m_dir, [](const std::string& work) {
    CFakeClock clock;
    CCopyBuffers buffers = TestBuffers(4096);
    std::string error;
    MakeFolder(work + "/in");
    WriteFileBytes(work + "/in/b.txt", "new");
    // The source can still be read from this folder but not removed from it, so only the last step
    // of the move fails.
    ASSERT_EQ(::chmod((work + "/in").c_str(), 0555), 0);
    CCopyRequest moving = MakeRequest(work + "/in/b.txt", work + "/b.txt", false, kOverwriteInPlace, false);
    moving.move = true;
    // The result is 0 although the copy is complete: a move whose source stays behind counts as
    // failed.
    EXPECT_EQ(CopyOneFile(moving, error, buffers, clock), 0);
    EXPECT_EQ(error, "ﾌｧｲﾙ削除が出来ない\n" + work + "/in/b.txt\n" + SystemErrorText(EACCES));
    EXPECT_EQ(ReadFileBytes(work + "/b.txt"), "new");
    EXPECT_EQ(ReadFileBytes(work + "/in/b.txt"), "new");
  });
}

TEST(BackupName, CutsALongNameToFitNeverInsideACharacterAndKeepsItsExtension) {
  CTempDir dir;
  const std::string ascii = std::string(251, 'x') + ".txt";  // 255 bytes
  // A name may have 255 bytes and the prefix takes 5, which leaves 250: the 4 of the extension and
  // 246 of the rest.
  EXPECT_EQ(BackupName(dir.Path(), ascii), dir / ("B0#@_" + std::string(246, 'x') + ".txt"));
  std::string kana;
  for (int i = 0; i < 84; ++i) kana += "あ";
  const std::string mixed = "xy" + kana;  // 254 bytes: the limit falls inside a character
  // Of the 250 bytes left, "xy" takes 2. The other 248 hold 82 characters of 3 bytes, or 246, and
  // the last 2 bytes stay unused because a character would have to be split.
  EXPECT_EQ(BackupName(dir.Path(), mixed), dir / ("B0#@_xy" + kana.substr(0, 82 * 3)));
  const std::string fits = std::string(250, 'f');
  EXPECT_EQ(BackupName(dir.Path(), fits), dir / ("B0#@_" + fits));
  // Takes the numbers 0 to 9, so the next one has two digits. The prefix grows to 6 bytes and the
  // name that just fitted loses one more.
  for (int n = 0; n < 10; ++n) WriteFileBytes(dir / ("B" + std::to_string(n) + "#@_" + fits), "");
  EXPECT_EQ(BackupName(dir.Path(), fits), dir / ("B10#@_" + std::string(249, 'f')));
  const std::string bytes = std::string(250, '\xff') + "\xe3\x81";  // not UTF-8: each byte a character
  // The 252 bytes are cut to exactly 250, with no search for where a character begins.
  EXPECT_EQ(BackupName(dir.Path(), bytes), dir / ("B0#@_" + std::string(250, '\xff')));
}

TEST_F(CopyOneFileTest, AwkwardNamesCopyInEveryMode) {
  std::string kana;
  for (int i = 0; i < 85; ++i) kana += "あ";  // 255 bytes
  // Spaces, quotes, a line break, bytes that are not UTF-8, a name that contains the aside mark
  // itself, and two names of the full 255 bytes, which leave no room for a prefix or suffix.
  const std::vector<std::string> names = {
      "a b.txt", "quote\"and'apostrophe", "<angle>", "#hash#@_", "new\nline", "bad\xff\xfe utf8",
      std::string(251, 'n') + ".txt", kana,
  };
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    SCOPED_TRACE(i);
    for (const int32_t mode : {1, 2, 3}) {
      // The number in the contents tells which round wrote the file, so a copy left over from
      // another mode is noticed.
      MakeSource(Src(name), "new" + std::to_string(mode));
      WriteFileBytes(Dst(name), "previous");
      CCopyRequest req = MakeRequest(Src(name), Dst(name), true, mode, true);
      req.moveAside = m_dir / ("old/" + name);
      req.verify = true;
      ASSERT_EQ(Copy(req), 1) << m_error;
      EXPECT_EQ(ReadFileBytes(Dst(name)), "new" + std::to_string(mode));
      std::string trashed;
      if (mode == 2) {
        // Only asks that an entry exists. For a name of full length the trash cannot add
        // ".trashinfo" without going over the limit, so the entry's name may differ.
        EXPECT_NE(TrashedAs(Dst(name), &trashed), "");
      }
      if (mode == 2) {
        EXPECT_EQ(trashed, "previous");
      }
      if (mode == 3) {
        EXPECT_EQ(ReadFileBytes(req.moveAside), "previous");
      }
      // BackupName hands out the first free number, so getting B0 back means that no aside file
      // with that number was left.
      EXPECT_EQ(BackupName(m_dstDir, name).substr(m_dstDir.size() + 1, 5), "B0#@_");  // none left
      ASSERT_EQ(::unlink(Dst(name).c_str()), 0);
    }
    // A new file; then a failed move aside leaves the new copy under its aside name,
    // which is cut to fit where the name is long.
    ASSERT_EQ(Copy(MakeRequest(Src(name), Dst(name), false, 1, true)), 1) << m_error;
    // The source still holds what the last round, mode 3, wrote into it.
    ASSERT_EQ(ReadFileBytes(Dst(name)), "new3");
    MakeSource(Src(name), "newest");
    // Asked for before the copy, while the name is still free. Afterwards the copy itself holds
    // it, and the answer would be a different one.
    const std::string aside = BackupName(m_dstDir, name);
    EXPECT_LE(aside.size() - m_dstDir.size() - 1, 255u);
    WriteFileBytes(m_dir / "blocked", "");
    CCopyRequest req = MakeRequest(Src(name), Dst(name), true, kOverwriteMoveAside, true);
    req.moveAside = m_dir / ("blocked/" + name);
    EXPECT_EQ(Copy(req), 0);
    EXPECT_EQ(ReadFileBytes(Dst(name)), "new3");
    EXPECT_EQ(ReadFileBytes(aside), "newest");
    // The aside copy is kept on purpose after a failed move aside, so the test has to remove it
    // before the next name.
    ASSERT_EQ(::unlink(aside.c_str()), 0);
    ASSERT_EQ(::unlink(Dst(name).c_str()), 0);
  }
}

}  // namespace
}  // namespace ostrivane
