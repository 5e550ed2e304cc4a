// The archiver binding's loading: both entry points or nothing, every successful open
// closed exactly once, a loaded library kept, and the real library found beside the
// program.
#include "pack/unlha_api.h"

#include <gtest/gtest.h>

#include <string>

#include "pack/fake_unlha.h"

namespace ostrivane {
namespace {

using test::CFakeLibrary;

struct CLoadCase {
  const char* name;
  bool opens;
  bool unlha;
  bool getRunning;
  bool loads;
};

TEST(UnlhaApiTest, LoadsOnlyALibraryWithBothEntryPointsAndClosesEveryOpenOnce) {
  const CLoadCase cases[] = {
      {"complete", true, true, true, true},
      {"without Unlha", true, false, true, false},
      {"without UnlhaGetRunning", true, true, false, false},
      {"without either", true, false, false, false},
      {"not loadable", false, true, true, false},
  };
  for (const CLoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    CFakeLibrary library;
    library.m_bOpens = c.opens;
    library.m_bUnlha = c.unlha;
    library.m_bGetRunning = c.getRunning;
    {
      CUnlhaAPI api(library, "/nowhere/libunlha32.so");
      EXPECT_EQ(api.Load(), c.loads);
      EXPECT_EQ(api.IsLoaded(), c.loads);
      // A second call: a loaded library is kept, a missing one is looked for again.
      EXPECT_EQ(api.Load(), c.loads);
      EXPECT_EQ(library.m_nOpenCalls, c.loads ? 1 : 2);
      EXPECT_EQ(library.m_strPath, "/nowhere/libunlha32.so");
      if (!c.loads) {
        EXPECT_FALSE(api.LoadFailure().empty());
      }
    }
    EXPECT_EQ(library.m_nCloses, library.m_nOpened);
    EXPECT_EQ(library.m_nOpened, c.opens ? library.m_nOpenCalls : 0);
  }
}

TEST(UnlhaApiTest, RealLibraryLoadsFromTheProgramsFolderAndRunsACommand) {
  CSharedLibrary library;
  CUnlhaAPI api(library, LibraryPathOfProgram());
  ASSERT_TRUE(api.Load()) << api.LoadFailure();
  EXPECT_EQ(api.GetRunning(), 0);
  std::string output;
  EXPECT_EQ(api.Run("t \"/nowhere/none.lzh\"", output), UNLHA_ERROR_NOT_ARCHIVE);
}

TEST(UnlhaApiTest, RealLibraryWithoutTheBusyQuestionCountsAsMissing) {
  CSharedLibrary library;
  CUnlhaAPI api(library, OSTRIVANE_ONE_EXPORT_LIBRARY);
  EXPECT_FALSE(api.Load());
  EXPECT_NE(api.LoadFailure().find("UnlhaGetRunning"), std::string::npos);
  // The library was closed again: nothing of it is left to look symbols up in.
  EXPECT_EQ(library.Symbol("Unlha"), nullptr);
}

}  // namespace
}  // namespace ostrivane
