/*
 * Moves files, folders and links to a trash folder and checks both halves of an entry: the item
 * under "files" and its .trashinfo under "info", which share one entry name. The fixture gives
 * each test its own temporary folder, a fake clock and a fixed time zone, so the recorded deletion
 * date is known beforehand. Some tests steer the choice of trash through XDG_DATA_HOME and HOME;
 * others pick it directly with TopdirTrashFolder or a CTrashPlace passed to MoveToTrash.
 */
#include "platform/trash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_ops.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::CFakeClock;
using test::CScopedEnv;
using test::CTempDir;
using test::ReadFileBytes;
using test::WriteFileBytes;

// 2004-06-06 00:00:00 UTC is 09:00:00 in Tokyo.
constexpr const char* kDeletionDate = "DeletionDate=2004-06-06T09:00:00\n";

// lstat does not follow links, so a link counts as existing even when its target does not.
bool Exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

// Gives a link's own mode, not its target's, so a moved link can be told from a copy of what it
// points to. After a failed lstat the result is 0.
mode_t ModeOf(const std::string& path) {
  struct stat st{};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

// The full text of a .trashinfo file. The path goes in as given, so a caller encodes it first when
// it holds characters that need it.
std::string InfoText(const std::string& encodedPath) {
  return "[Trash Info]\nPath=" + encodedPath + "\n" + kDeletionDate;
}

class TrashTest : public ::testing::Test {
 protected:
  CTempDir m_dir;
  CFakeClock m_clock{1086480000 - 1000};  // its tick count starts 1000 s in
  // Tokyo is nine hours ahead of UTC, so a deletion date written in UTC instead of local time
  // would not match kDeletionDate.
  CScopedEnv m_tz{"TZ", "Asia/Tokyo"};
};

TEST_F(TrashTest, AFileOnTheHomeFileSystemGoesToTheHomeTrash) {
  CScopedEnv data("XDG_DATA_HOME", (m_dir / "data").c_str());
  const std::string trash = m_dir / "data/Trash";
  EXPECT_EQ(HomeTrashFolder(), trash);
  // Both files are called a.txt, so the second collides in the trash. Its number goes before the
  // extension, giving a.2.txt, and the info file takes the same number.
  ASSERT_EQ(::mkdir((m_dir / "one").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((m_dir / "two").c_str(), 0755), 0);
  WriteFileBytes(m_dir / "one/a.txt", "first");
  WriteFileBytes(m_dir / "two/a.txt", "second");

  ASSERT_TRUE(SendToRecycleBin(m_dir / "one/a.txt", m_clock));
  ASSERT_TRUE(SendToRecycleBin(m_dir / "two/a.txt", m_clock));
  EXPECT_FALSE(Exists(m_dir / "one/a.txt"));
  EXPECT_EQ(ReadFileBytes(trash + "/files/a.txt"), "first");
  EXPECT_EQ(ReadFileBytes(trash + "/files/a.2.txt"), "second");
  EXPECT_EQ(ReadFileBytes(trash + "/info/a.txt.trashinfo"), InfoText(m_dir / "one/a.txt"));
  EXPECT_EQ(ReadFileBytes(trash + "/info/a.2.txt.trashinfo"), InfoText(m_dir / "two/a.txt"));
  for (const char* folder : {"", "/files", "/info"}) {
    EXPECT_EQ(ModeOf(trash + folder) & 0777, 0700u) << folder;
  }
}

TEST_F(TrashTest, ThePathIsPercentEncoded) {
  CScopedEnv data("XDG_DATA_HOME", (m_dir / "data").c_str());
  // Encoding works on UTF-8 bytes: 日 is E6 97 A5 and becomes %E6%97%A5. The percent sign itself
  // turns into %25, so that decoding gives the name back.
  const std::string name = "my file 日本 100%#.txt";
  WriteFileBytes(m_dir / name, "x");
  ASSERT_TRUE(SendToRecycleBin(m_dir / name, m_clock));
  // Only the Path line is encoded; the info file's own name keeps the entry name as it is.
  const std::string info = ReadFileBytes(m_dir / "data/Trash/info/" + name + ".trashinfo");
  EXPECT_EQ(info, InfoText(m_dir.Path() + "/my%20file%20%E6%97%A5%E6%9C%AC%20100%25%23.txt"));
  // Slashes and the characters - _ . ~ stay. A newline must be encoded or it would break the Path
  // line in two, and the byte FF is encoded though it is not valid UTF-8.
  EXPECT_EQ(PercentEncodePath("/a-b_c.d~e/\n\xff"), "/a-b_c.d~e/%0A%FF");
}

TEST_F(TrashTest, WithoutADataHomeTheTrashIsUnderHome) {
  CScopedEnv data("XDG_DATA_HOME", nullptr);
  CScopedEnv home("HOME", (m_dir / "home").c_str());
  EXPECT_EQ(HomeTrashFolder(), m_dir / "home/.local/share/Trash");
  // The XDG rules count a relative data home as invalid, so it is ignored and the trash stays
  // under HOME.
  CScopedEnv relative("XDG_DATA_HOME", "relative/data");
  EXPECT_EQ(HomeTrashFolder(), m_dir / "home/.local/share/Trash");
  // The "home" folder has not been made yet, so the send must create the whole chain down to files
  // and info.
  WriteFileBytes(m_dir / "b", "x");
  ASSERT_TRUE(SendToRecycleBin(m_dir / "b", m_clock));
  EXPECT_TRUE(Exists(m_dir / "home/.local/share/Trash/files/b"));
  EXPECT_TRUE(Exists(m_dir / "home/.local/share/Trash/info/b.trashinfo"));
}

TEST_F(TrashTest, FoldersLinksAndLongNamesGoToo) {
  CScopedEnv data("XDG_DATA_HOME", (m_dir / "data").c_str());
  const std::string trash = m_dir / "data/Trash";
  ASSERT_TRUE(CreateFolderPath(m_dir / "folder/sub"));
  WriteFileBytes(m_dir / "folder/sub/f", "x");
  WriteFileBytes(m_dir / "target", "kept");
  // The link's target is a relative name, so the link dangles once it lies in the trash. Its mode
  // can still be read because ModeOf uses lstat.
  ASSERT_EQ(::symlink("target", (m_dir / "link").c_str()), 0);
  // 251 + 4 gives a 255-byte name. Adding the 10 bytes of ".trashinfo" would exceed 255, so the
  // entry name may have at most 245: 239 times n plus the 6 bytes of ".1.txt".
  const std::string longName = std::string(251, 'n') + ".txt";
  WriteFileBytes(m_dir / longName, "long");

  ASSERT_TRUE(SendToRecycleBin(m_dir / "folder", m_clock));
  ASSERT_TRUE(SendToRecycleBin(m_dir / "link", m_clock));
  ASSERT_TRUE(SendToRecycleBin(m_dir / longName, m_clock));
  EXPECT_EQ(ReadFileBytes(trash + "/files/folder/sub/f"), "x");
  EXPECT_TRUE(S_ISLNK(ModeOf(trash + "/files/link")));
  EXPECT_EQ(ReadFileBytes(m_dir / "target"), "kept");
  // The entry's name is cut so that its .trashinfo name fits in 255 bytes.
  const std::string entry = std::string(239, 'n') + ".1.txt";
  EXPECT_EQ(ReadFileBytes(trash + "/files/" + entry), "long");
  EXPECT_EQ(ReadFileBytes(trash + "/info/" + entry + ".trashinfo"), InfoText(m_dir / longName));
}

TEST_F(TrashTest, ALeftoverEntryWithoutInfoHoldsItsNameAndLeavesNoInfoBehind) {
  CScopedEnv data("XDG_DATA_HOME", (m_dir / "data").c_str());
  const std::string trash = m_dir / "data/Trash";
  ASSERT_TRUE(CreateFolderPath(trash + "/files"));
  WriteFileBytes(trash + "/files/c.txt", "orphan");
  WriteFileBytes(m_dir / "c.txt", "new");
  ASSERT_TRUE(SendToRecycleBin(m_dir / "c.txt", m_clock));
  EXPECT_EQ(ReadFileBytes(trash + "/files/c.txt"), "orphan");
  // An info file of this name would pair the new file's path with the orphan's content.
  EXPECT_FALSE(Exists(trash + "/info/c.txt.trashinfo"));
  EXPECT_EQ(ReadFileBytes(trash + "/files/c.2.txt"), "new");
  EXPECT_TRUE(Exists(trash + "/info/c.2.txt.trashinfo"));
}

TEST_F(TrashTest, TheSharedTopdirTrashIsUsedOnlyWhenSticky) {
  const uid_t uid = ::getuid();
  const std::string own = m_dir / (".Trash-" + std::to_string(uid));
  std::string folder;
  // No .Trash: the user's own folder, made private.
  ASSERT_TRUE(TopdirTrashFolder(m_dir.Path(), uid, folder));
  EXPECT_EQ(folder, own);
  EXPECT_EQ(ModeOf(own) & 0777, 0700u);
  // A .Trash without the sticky bit is not used.
  ASSERT_EQ(::mkdir((m_dir / ".Trash").c_str(), 0777), 0);
  // mkdir's mode is reduced by the umask, so chmod sets the exact bits.
  ASSERT_EQ(::chmod((m_dir / ".Trash").c_str(), 0777), 0);
  ASSERT_TRUE(TopdirTrashFolder(m_dir.Path(), uid, folder));
  EXPECT_EQ(folder, own);
  // With it, the user's folder inside it.
  ASSERT_EQ(::chmod((m_dir / ".Trash").c_str(), 01777), 0);
  // In a folder everyone can write to, the sticky bit keeps users from removing or renaming each
  // other's entries.
  ASSERT_TRUE(TopdirTrashFolder(m_dir.Path(), uid, folder));
  EXPECT_EQ(folder, m_dir / (".Trash/" + std::to_string(uid)));
  EXPECT_EQ(ModeOf(folder) & 0777, 0700u);
  // A link to a sticky folder is not.
  ASSERT_EQ(::rename((m_dir / ".Trash").c_str(), (m_dir / "real").c_str()), 0);
  // The renamed folder keeps its mode 01777, so the link is the only reason for turning .Trash
  // down here.
  ASSERT_EQ(::symlink("real", (m_dir / ".Trash").c_str()), 0);
  ASSERT_TRUE(TopdirTrashFolder(m_dir.Path(), uid, folder));
  EXPECT_EQ(folder, own);
  // Nor is an own folder that is a link.
  ASSERT_EQ(::rmdir(own.c_str()), 0);
  // The rmdir before this succeeds only on an empty folder, so TopdirTrashFolder must not have
  // made files or info inside it. Now both candidates are links and no place is left.
  ASSERT_EQ(::symlink("real", own.c_str()), 0);
  int error = 0;
  EXPECT_FALSE(TopdirTrashFolder(m_dir.Path(), uid, folder, &error));
  EXPECT_EQ(error, ENOTDIR);
}

TEST_F(TrashTest, ATopdirTrashRecordsThePathRelativeToTheTopdir) {
  CTrashPlace place;
  // With a topdir set, the recorded path starts below it: "sub/b%20c.txt" without the topdir in
  // front. Such a path stays right when the file system is mounted elsewhere.
  place.m_strTopdir = m_dir.Path();
  ASSERT_TRUE(TopdirTrashFolder(m_dir.Path(), ::getuid(), place.m_strFolder));
  ASSERT_EQ(::mkdir((m_dir / "sub").c_str(), 0755), 0);
  WriteFileBytes(m_dir / "sub/b c.txt", "x");
  ASSERT_TRUE(MoveToTrash(m_dir / "sub/b c.txt", place, m_clock));
  EXPECT_EQ(ReadFileBytes(place.m_strFolder + "/files/b c.txt"), "x");
  EXPECT_EQ(ReadFileBytes(place.m_strFolder + "/info/b c.txt.trashinfo"), InfoText("sub/b%20c.txt"));
}

TEST_F(TrashTest, AFailedMoveTakesItsInfoBack) {
  // A trash folder on another file system: the rename fails and nothing is left.
  struct stat here{}, shm{};
  // Equal device numbers mean one file system, where the rename would succeed and the failure
  // could not be shown.
  if (::stat(m_dir.Path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  // This has to be set before other is constructed, so that other is made on the second file
  // system. The fixture's m_dir already exists and is not affected.
  CScopedEnv tmp("TMPDIR", "/dev/shm");
  CTempDir other;
  CTrashPlace place;
  place.m_strFolder = other / "Trash";
  ASSERT_EQ(::mkdir(place.m_strFolder.c_str(), 0700), 0);
  WriteFileBytes(m_dir / "d.txt", "stays");
  int error = 0;
  // A rename across file systems gives EXDEV. MoveToTrash reports it instead of copying, and
  // leaves the source where it was.
  EXPECT_FALSE(MoveToTrash(m_dir / "d.txt", place, m_clock, &error));
  EXPECT_EQ(error, EXDEV);
  EXPECT_EQ(ReadFileBytes(m_dir / "d.txt"), "stays");
  EXPECT_FALSE(Exists(place.m_strFolder + "/info/d.txt.trashinfo"));
  EXPECT_FALSE(SendToRecycleBin(m_dir / "missing", m_clock, &error));
  EXPECT_EQ(error, ENOENT);
}

}  // namespace
}  // namespace ostrivane
