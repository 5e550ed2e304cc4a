#include "platform/document_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/as_other_user.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::CTempDir;
using test::WriteFileBytes;

TEST(DocumentLock, OneHolderAtATimeUntilItLetsGo) {
  CTempDir dir;
  const std::string doc = dir / "list.qvn";
  WriteFileBytes(doc, "document");
  CDocumentLock first;
  CDocumentLock second;
  ASSERT_EQ(first.Take(doc), ELockResult::kTaken);
  EXPECT_TRUE(first.Held());
  // Another holder in the same process is refused as one in another process would be.
  EXPECT_EQ(second.Take(doc), ELockResult::kHeldElsewhere);
  EXPECT_FALSE(second.Held());
  first.Release();
  EXPECT_EQ(second.Take(doc), ELockResult::kTaken);
  EXPECT_EQ(first.Take(doc), ELockResult::kHeldElsewhere);
  EXPECT_EQ(test::ReadFileBytes(doc), "document");  // never written
}

TEST(DocumentLock, AMissingDocumentIsNoLock) {
  CTempDir dir;
  CDocumentLock lock;
  int error = 0;
  EXPECT_EQ(lock.Take(dir / "missing.qvn", &error), ELockResult::kFailed);
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(lock.Held());
}

// A document the user may read but not write, in a folder that may not be written.
TEST(DocumentLock, AReadOnlyDocumentIsLockedAllTheSame) {
  CTempDir dir;
  test::RunUnprivileged(dir, [](const std::string& work) {
    WriteFileBytes(work + "/list.qvn", "document");
    ASSERT_EQ(::chmod((work + "/list.qvn").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(work.c_str(), 0555), 0);
    CDocumentLock first;
    CDocumentLock second;
    EXPECT_EQ(first.Take(work + "/list.qvn"), ELockResult::kTaken);
    EXPECT_EQ(second.Take(work + "/list.qvn"), ELockResult::kHeldElsewhere);
    ASSERT_EQ(::chmod(work.c_str(), 0755), 0);
  });
}

}  // namespace
}  // namespace ostrivane
