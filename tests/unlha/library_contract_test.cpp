// The built libunlha32.so as the program sees it: loaded by name from the program's
// folder, two entry points and nothing else, failures as non-zero codes, and busy while
// another command runs.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <sstream>
#include <cstdlib>
#include <random>
#include <thread>

#include "unlha/archive_test_support.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tree_builder.h"
#include "unlha/unlha32.h"

namespace ostrivane::unlha {
namespace {

using ostrivane::test::CTempDir;

// Loads the built library with dlopen and drives it through its two entry points. ProgramFolder
// takes the folder from OSTRIVANE_BIN, or the current one if that is not set. CLoadedLibrary holds
// the handle and both function pointers for the length of a test, and a test must see Loaded
// succeed before it calls either pointer. Commands go in as one line of text, and the tests judge
// the returned code, the text in the buffer and the files on disk.
std::string ProgramFolder() {
  const char* bin = std::getenv("OSTRIVANE_BIN");
  return bin ? bin : ".";
}

// Owns the library handle. The function pointers are valid only while the object lives, since the
// destructor unloads the library.
class CLoadedLibrary {
 public:
  CLoadedLibrary() {
    // RTLD_NOW resolves the functions the library needs at once, so a missing one fails here and
    // not in the middle of a command. RTLD_LOCAL keeps its names out of the lookup of other
    // libraries.
    m_pHandle = dlopen((ProgramFolder() + "/" + UNLHA32_LIBRARY_NAME).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_pHandle) return;
    m_pUnlha = reinterpret_cast<PFN_Unlha>(dlsym(m_pHandle, "Unlha"));
    m_pRunning = reinterpret_cast<PFN_UnlhaGetRunning>(dlsym(m_pHandle, "UnlhaGetRunning"));
  }
  ~CLoadedLibrary() {
    if (m_pHandle) dlclose(m_pHandle);
  }
  bool Loaded() const { return m_pUnlha && m_pRunning; }
  int Run(const std::string& line, std::string* output = nullptr) const {
    // The start text shows up in the output if a command writes nothing. The buffer is local to
    // the call, so two threads can use Run at the same time.
    char buffer[4096] = "unchanged";
    const int code = m_pUnlha(nullptr, line.c_str(), buffer, sizeof buffer);
    if (output) *output = buffer;
    return code;
  }

  void* m_pHandle = nullptr;
  PFN_Unlha m_pUnlha = nullptr;
  PFN_UnlhaGetRunning m_pRunning = nullptr;
};

// The quotes keep a path with blanks together as one argument.
std::string Q(const std::string& path) { return "\"" + path + "\""; }

TEST(LibraryContract, ExportsTheTwoEntryPointsAndNothingElse) {
  CLoadedLibrary library;
  ASSERT_TRUE(library.Loaded()) << dlerror();
  const std::string nm = test::FindProgram("nm");
  if (nm.empty()) GTEST_SKIP() << "nm (binutils) is not installed";
  const auto symbols = ostrivane::test::RunProgram(nm, {"-D", "--defined-only", ProgramFolder() + "/" + UNLHA32_LIBRARY_NAME});
  ASSERT_EQ(symbols.status, 0) << symbols.err;
  std::string names;
  std::istringstream lines(symbols.out);
  // An nm line holds an address, a type letter and the name, so the part after the last blank is
  // the name. nm sorts by name, which fixes the order in the expected string.
  for (std::string line; std::getline(lines, line);) names += line.substr(line.find_last_of(' ') + 1) + " ";
  EXPECT_EQ(names, "Unlha UnlhaGetRunning ");
}

TEST(LibraryContract, RunsTheProgramsLinesWithBlanksAndJapaneseNames) {
  CLoadedLibrary library;
  ASSERT_TRUE(library.Loaded());
  CTempDir temp;
  const std::string source = temp / "作業 フォルダ";
  ASSERT_EQ(mkdir(source.c_str(), 0755), 0);
  // The empty folder comes back only if it has an entry of its own, as no file path would bring it
  // along.
  ostrivane::test::BuildTree(source, {{"会議 メモ.txt", "内容\n", 1600000000, 0}, {"空/", "", 1600000000, 0}});
  const std::string archive = temp / "pac_20240101 書庫.LZH";
  EXPECT_EQ(library.Run("a -rxad " + Q(archive) + " " + Q(source + "/") + " *.*"), UNLHA_OK);
  // This folder is not created here; the unpack has to make it.
  const std::string target = temp / "展開 先";
  EXPECT_EQ(library.Run("e -rxam " + Q(archive) + " " + Q(target + "/")), UNLHA_OK);
  EXPECT_EQ(ostrivane::test::DiffTrees(source, target), "");
  std::string listing;
  EXPECT_EQ(library.Run("l " + Q(archive), &listing), UNLHA_OK);
  EXPECT_NE(listing.find("会議 メモ.txt"), std::string::npos) << listing;
}

TEST(LibraryContract, FailuresAreCodesWithTheirReasonInTheBuffer) {
  CLoadedLibrary library;
  ASSERT_TRUE(library.Loaded());
  CTempDir temp;
  std::string text;
  EXPECT_EQ(library.Run("q nothing", &text), UNLHA_ERROR_COMMAND);
  EXPECT_NE(text.find("unknown command"), std::string::npos) << text;
  EXPECT_EQ(library.Run("e -rxam " + Q(temp / "none.LZH") + " " + Q(temp / "out/"), &text), UNLHA_ERROR_NOT_ARCHIVE);
  EXPECT_NE(text.find("none.LZH"), std::string::npos) << text;
  // No buffer, or a small one, is no problem: the text is cut and ended.
  EXPECT_EQ(library.m_pUnlha(nullptr, nullptr, nullptr, 0), UNLHA_ERROR_COMMAND);
  char small[8];
  // Filled with non-zero bytes, so the only terminator strlen can find in the buffer is one the
  // library wrote.
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(library.m_pUnlha(nullptr, "q", small, sizeof small), UNLHA_ERROR_COMMAND);
  // The message is longer than the buffer: seven characters remain and the eighth byte ends them.
  EXPECT_EQ(std::strlen(small), sizeof small - 1);
}

TEST(LibraryContract, IsBusyWhileAnotherCommandRuns) {
  CLoadedLibrary library;
  ASSERT_TRUE(library.Loaded());
  CTempDir temp;
  const std::string source = temp / "big";
  ASSERT_EQ(mkdir(source.c_str(), 0755), 0);
  std::mt19937 random(1);
  // 16 MiB of random bytes hardly compress, which keeps the packer busy long enough for a second
  // command.
  std::string bytes(16 << 20, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  ostrivane::test::WriteFileBytes(source + "/data.bin", bytes);
  EXPECT_EQ(library.m_pRunning(), 0);

  // -1 means that the pack has not finished yet. It is atomic because the packer thread writes it
  // while this thread reads it.
  std::atomic<int> packed{-1};
  std::thread packer([&] { packed = library.Run("a -rxad " + Q(temp / "big.lzh") + " " + Q(source + "/") + " *.*"); });
  while (library.m_pRunning() == 0 && packed == -1) std::this_thread::yield();
  // The wait ends when the library is busy or when the pack is already over. Only if the pack is
  // unfinished both before and after the second command did the two surely overlap.
  const bool sawBusy = packed == -1;
  const int second = library.Run("l " + Q(temp / "big.lzh"));
  const bool stillBusy = packed == -1;
  // Joined before any ASSERT that could return: destroying a thread that is still joinable ends
  // the whole process.
  packer.join();
  EXPECT_EQ(packed, UNLHA_OK);
  ASSERT_TRUE(sawBusy && stillBusy) << "the pack ended before the second command could be tried";
  EXPECT_EQ(second, UNLHA_ERROR_ALREADY_RUNNING);
  EXPECT_EQ(library.m_pRunning(), 0);
  // The refused command must leave the archive whole and the library ready for the next one.
  EXPECT_EQ(library.Run("t " + Q(temp / "big.lzh")), UNLHA_OK);
}

}  // namespace
}  // namespace ostrivane::unlha
