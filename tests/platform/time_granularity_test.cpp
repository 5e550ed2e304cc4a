/*
 * A file system's magic number decides whether its file times count as coarse, and a path is
 * judged by the file system it lies on. The first test feeds in magic numbers directly; the second
 * goes through real paths in a temporary folder.
 */
#include "platform/time_granularity.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace ostrivane {
namespace {

TEST(TimeGranularity, TheFatFamilyAndWholeSecondFileSystemsKeepCoarseTimes) {
  // A magic number that is not known, here 0, counts as keeping fine times.
  const struct {
    const char* name;
    uint64_t magic;
    bool coarse;
  } cases[] = {
      {"vfat, msdos", 0x4d44, true},      {"exFAT", 0x2011bab0, true},
      {"HFS+", 0x482b, true},             {"ISO 9660", 0x9660, true},
      {"FUSE (sshfs)", 0x65735546, true}, {"CIFS", 0xff534d42, true},
      {"SMB2", 0xfe534d42, true},         {"ext2/3/4", 0xef53, false},
      {"tmpfs", 0x01021994, false},       {"XFS", 0x58465342, false},
      {"btrfs", 0x9123683e, false},       {"NFS", 0x6969, false},
      {"NTFS (ntfs3)", 0x5346544e, false}, {"overlayfs", 0x794c7630, false},
      {"unknown", 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(MagicKeepsCoarseTimes(c.magic), c.coarse) << c.name;
}

// The test folder lies on a file system that keeps nanoseconds (ext4, tmpfs, overlayfs).
TEST(TimeGranularity, APathNotThereYetIsJudgedByItsNearestFolder) {
  test::CTempDir dir;
  EXPECT_FALSE(KeepsCoarseTimes(dir.Path()));
  EXPECT_FALSE(KeepsCoarseTimes(dir / "not/there/yet"));
  EXPECT_FALSE(SidesKeepCoarseTimes(dir.Path(), dir / "missing"));
  // An empty path gives false, the same answer as an unknown file system.
  EXPECT_FALSE(KeepsCoarseTimes(""));
}

}  // namespace
}  // namespace ostrivane
