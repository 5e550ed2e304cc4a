// The built tolvane.osv as the program loads it: its fifteen exports by plain name, and
// a run driven through them alone, the block made with its own memory functions.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "core/plugin_abi.h"
#include "platform/process.h"
#include "support/file_checks.h"
#include "support/run_program.h"
#include "support/tolvane_fixture.h"

namespace ostrivane::tolvane {
namespace {

// Holds the loaded library for the length of a test. Functions obtained through Get must not be
// called once this object is gone, because its destructor closes the handle.
class CModule {
 public:
  // RTLD_NOW makes an unresolved symbol fail here and not at a later call; RTLD_LOCAL keeps the
  // module's symbols from serving other libraries.
  CModule() : m_handle(::dlopen(OSTRIVANE_TOLVANE_MODULE, RTLD_NOW | RTLD_LOCAL)) {}
  ~CModule() {
    if (m_handle != nullptr) ::dlclose(m_handle);
  }
  bool Loaded() const { return m_handle != nullptr; }
  template <class Proc>
  Proc Get(const char* name) const {
    // dlsym gives null for a name it cannot find, which the export test relies on. Elsewhere the
    // result is called directly.
    return reinterpret_cast<Proc>(::dlsym(m_handle, name));
  }

 private:
  void* m_handle;
};

// Fills element i of header with text, through the plug-in's own allocation.
void PutText(const CModule& module, BK_SaveData& header, int i, const std::string& text) {
  BK_SaveData& element = static_cast<BK_SaveData*>(header.data)[i];
  // The size goes in before the allocation because the element is the only thing the allocator is
  // given. It counts the NUL, so "abc" needs 4.
  element.size = static_cast<int32_t>(text.size() + 1);
  module.Get<BK_AllocElementProc>("BK_AllocElement")(&element);
  // A failed ASSERT leaves only this helper; the calling test carries on.
  ASSERT_NE(element.data, nullptr);
  std::memcpy(element.data, text.c_str(), text.size() + 1);
}

using TolvaneModule = test::CTolvaneTest;

TEST_F(TolvaneModule, ExportsEveryFunctionByPlainName) {
  CModule module;
  ASSERT_TRUE(module.Loaded()) << ::dlerror();
  for (const char* name : {"BK_SetChangeStrFunc", "BK_GetTitle", "BK_GetInfo", "BK_FreeSaveData", "BK_CopySaveData",
                           "BK_AllocArray", "BK_AllocElement", "BK_Version", "BK_InputParam", "BK_InputParamOK",
                           "BK_OnStandby", "BK_OnStart", "BK_OnFinish", "BK_OnCopy", "BK_OnEnd"}) {
    EXPECT_NE(module.Get<void*>(name), nullptr) << name;
  }
  // Nothing of the code inside leaves the library.
  EXPECT_EQ(module.Get<void*>("Unlha"), nullptr);
  EXPECT_EQ(module.Get<void*>("_ZN9ostrivane7tolvane8OnEndEii"), nullptr);
  module.Get<BK_SetChangeStrFuncProc>("BK_SetChangeStrFunc")(&test::TestExpansion);
  module.Get<BK_VersionProc>("BK_Version")(BK_HOST_VERSION);
  char title[500] = "";
  module.Get<BK_GetTitleProc>("BK_GetTitle")(title);
  // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
  // rest of the title open.
  EXPECT_EQ(std::string(title).rfind("差分ファイル作成-v1.5-", 0), 0u) << title;
}

TEST_F(TolvaneModule, RunThroughTheExportsPacksTheCopiedFile) {
  CModule module;
  ASSERT_TRUE(module.Loaded()) << ::dlerror();
  module.Get<BK_SetChangeStrFuncProc>("BK_SetChangeStrFunc")(&test::TestExpansion);
  module.Get<BK_VersionProc>("BK_Version")(BK_HOST_VERSION);
  const auto standby = module.Get<BK_OnStandbyProc>("BK_OnStandby");
  const std::string src = m_dir / "src";
  const std::string dst = m_dir / "dst";
  ::mkdir(src.c_str(), 0755);
  ::mkdir(dst.c_str(), 0755);
  // Only the destination holds a file. The source folder stays empty, so what ends up in the
  // archive has to come from the copied file.
  test::WriteFileBytes(dst + "/a.c", "copied\n");

  // A later item without a run, and an item 1 ticked but never configured: neither
  // crashes; the second refuses.
  BK_SaveData unconfigured{};
  EXPECT_EQ(standby(nullptr, 0, 0, 2, 2, src.c_str(), dst.c_str(), src.c_str(), dst.c_str(), &unconfigured), 1);
  EXPECT_EQ(standby(nullptr, 0, 0, 1, 2, src.c_str(), dst.c_str(), src.c_str(), dst.c_str(), &unconfigured), 0);

  BK_SaveData block{};
  // AllocArray gets nothing but the header, so the number of elements must be set first.
  block.size = 2;
  module.Get<BK_AllocArrayProc>("BK_AllocArray")(&block);
  ASSERT_NE(block.data, nullptr);
  PutText(module, block, 0, "module_%Y");
  PutText(module, block, 1, m_dir / "archives");
  BK_SaveData copy{};
  // The original is freed before the run starts, so everything after this depends on the copy
  // having its own memory for the array and the texts.
  module.Get<BK_CopySaveDataProc>("BK_CopySaveData")(&block, &copy);
  module.Get<BK_FreeSaveDataProc>("BK_FreeSaveData")(&block);
  EXPECT_EQ(block.data, nullptr);

  // ASSERT is used because the later calls make sense only after an accepted standby. The run then
  // goes through start, copy, finish and end in that order, and the block is freed after the end.
  ASSERT_EQ(standby(nullptr, 0, 0, 1, 1, src.c_str(), dst.c_str(), src.c_str(), dst.c_str(), &copy), 1);
  EXPECT_EQ(module.Get<BK_OnStartProc>("BK_OnStart")(nullptr, 0, 0, 1, 1, src.c_str(), dst.c_str(), src.c_str(),
                                                     dst.c_str(), &copy),
            1);
  const std::string written = dst + "/a.c";
  // The source path "/s/a.c" is never created by the test; the second argument names the file that
  // really exists.
  EXPECT_EQ(module.Get<BK_OnCopyProc>("BK_OnCopy")("/s/a.c", written.c_str(), src.c_str(), dst.c_str(), "", "a.c"), 1);
  module.Get<BK_OnFinishProc>("BK_OnFinish")(1, 1);
  module.Get<BK_OnEndProc>("BK_OnEnd")(1, 1);
  module.Get<BK_FreeSaveDataProc>("BK_FreeSaveData")(&copy);

  // The year is taken from the system clock, as the loaded module does not use the fixture's fixed
  // time of 2007. tm_year counts from 1900, so 124 means 2024.
  const std::string year = std::to_string(1900 + [] {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::localtime_r(&now, &parts);
    return parts.tm_year;
  }());
  // In 2024 the name "module_%Y" gives module_2024.LZH. The test does not make the archives
  // folder, so the run has to create it.
  const std::string archive = m_dir / ("archives/module_" + year + ".LZH");
  ASSERT_TRUE(test::Exists(archive));
  // An lha program found on the PATH reads the archive independently: "l" must list a.c, and "t"
  // must find the stored data intact.
  const test::CProgramResult listed = test::RunProgram(FindProgramOnPath("lha"), {"l", archive});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("a.c"), std::string::npos) << listed.out;
  EXPECT_EQ(test::RunProgram(FindProgramOnPath("lha"), {"t", archive}).status, 0);
}

}  // namespace
}  // namespace ostrivane::tolvane
