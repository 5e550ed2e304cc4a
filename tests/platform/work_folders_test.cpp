/*
 * Makes numbered work folders, has a CWorkFolders remember them, and checks what CleanUp does with
 * the list. Success empties the list and frees the work buffers; a failure shows one message and
 * keeps both, so the same object can try again. The failing case runs without privileges, because
 * permission bits do not stop root.
 */
#include "platform/work_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/as_other_user.h"
#include "platform/system_error.h"
#include "support/message_recorder.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::CMessageRecorder;
using test::CTempDir;

bool Exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

TEST(WorkFolders, CreatesPrivateFoldersAndNeverTakesOverAnExistingOne) {
  CTempDir dir;
  CWorkFolders folders;
  std::string path;
  // This only picks a name: %d becomes the first number not in use, here 0. Once that folder
  // exists, the same call below gives number 1.
  ASSERT_TRUE(UniqueNumberedPath(dir / "tmp", "quobk@%d$fd", path));
  ASSERT_TRUE(folders.CreateAndRemember(path));  // the missing parent is made too
  struct stat st{};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  int error = 0;
  // A folder that is already there is refused, since remembering it would have CleanUp delete
  // contents this object did not make. The list does not grow either, as the count of 2 below
  // shows.
  EXPECT_FALSE(folders.CreateAndRemember(path, &error));
  EXPECT_EQ(error, EEXIST);
  ASSERT_TRUE(UniqueNumberedPath(dir / "tmp", "quobk@%d$fd", path));
  EXPECT_EQ(path, dir / "tmp/quobk@1$fd");
  ASSERT_TRUE(folders.CreateAndRemember(path));
  ASSERT_EQ(folders.Folders().GetSize(), 2);
  EXPECT_EQ(folders.Folders()[0], dir / "tmp/quobk@0$fd");
}

TEST(WorkFolders, CleanUpDeletesEverythingButWhatLinksPointTo) {
  CTempDir dir;
  CWorkFolders folders;
  ASSERT_TRUE(folders.Buffers().Allocate(1024, nullptr));
  ASSERT_TRUE(folders.CreateAndRemember(dir / "quopac@0$fd"));
  ASSERT_TRUE(folders.CreateAndRemember(dir / "quoDiff@0$fd"));
  ASSERT_TRUE(CreateFolderPath(dir / "quopac@0$fd/sub/deeper"));
  test::WriteFileBytes(dir / "quopac@0$fd/sub/deeper/a.lzh", "x");
  // Without write permission on sub an ordinary user cannot remove what is in it, so the clean-up
  // has to give that permission back first.
  ASSERT_EQ(::chmod((dir / "quopac@0$fd/sub").c_str(), 0500), 0);
  test::WriteFileBytes(dir / "user-file", "kept");
  ASSERT_EQ(::symlink((dir / "user-file").c_str(), (dir / "quoDiff@0$fd/link").c_str()), 0);
  ::rmdir((dir / "quoDiff@0$fd").c_str());  // gone already: nothing to do for it
  CMessageRecorder host;
  EXPECT_TRUE(folders.CleanUp(host));
  EXPECT_TRUE(host.Shown().empty());
  EXPECT_FALSE(Exists(dir / "quopac@0$fd"));
  EXPECT_EQ(test::ReadFileBytes(dir / "user-file"), "kept");
  EXPECT_EQ(folders.Folders().GetSize(), 0);
  EXPECT_EQ(folders.Buffers().WorkSize(), 0u);
}

TEST(WorkFolders, AFailedCleanUpShowsTheMessageAndKeepsTheList) {
  CTempDir dir;
  test::RunUnprivileged(dir, [](const std::string& work) {
    CWorkFolders folders;
    ASSERT_TRUE(folders.Buffers().Allocate(1024, nullptr));
    const std::string parent = work + "/place";
    ASSERT_TRUE(folders.CreateAndRemember(parent + "/quobk@0$fd"));
    ASSERT_TRUE(folders.CreateAndRemember(work + "/quobk@1$fd"));
    test::WriteFileBytes(parent + "/quobk@0$fd/a", "x");
    // The folder that holds the first work folder may not be changed for now.
    ASSERT_EQ(::chmod(parent.c_str(), 0555), 0);
    CMessageRecorder host;
    // Removing a folder needs write permission on its parent, so quobk@0$fd cannot go while
    // "place" is 0555, whatever its own mode is.
    EXPECT_FALSE(folders.CleanUp(host));
    ASSERT_EQ(host.Shown().size(), 1u);
    EXPECT_EQ(host.Shown()[0].text,
              "削除に失敗\n(" + SystemErrorText(EACCES) + ")\n" + parent + "/quobk@0$fd");
    EXPECT_EQ(host.Shown()[0].icon, EMsgIcon::kInformation);
    // Both folders stay on the list, including the second one, which was not tried yet. The retry
    // depends on that.
    EXPECT_EQ(folders.Folders().GetSize(), 2);
    EXPECT_EQ(folders.Buffers().WorkSize(), 1024u);
    EXPECT_TRUE(Exists(work + "/quobk@1$fd"));  // the clean-up stopped at the first

    ASSERT_EQ(::chmod(parent.c_str(), 0755), 0);
    // The same list is used again once the parent can be written to, and this time both folders
    // go.
    EXPECT_TRUE(folders.CleanUp(host));
    EXPECT_FALSE(Exists(parent + "/quobk@0$fd"));
    EXPECT_FALSE(Exists(work + "/quobk@1$fd"));
    EXPECT_EQ(folders.Folders().GetSize(), 0);
  });
}

}  // namespace
}  // namespace ostrivane
