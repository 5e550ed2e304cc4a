// Feeds arbitrary bytes to the defaults file reader. Whatever the bytes, reading must
// neither crash nor leak nor allocate for sizes the data cannot hold, and what was read
// must write and read back to the same bytes.
//
// With OSTRIVANE_FUZZ_SEEDS=folder the program writes its seed files there and ends.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_seeds.h"
#include "settings/defaults_file.h"
#include "settings/settings_test_support.h"
#include "support/fake_clock.h"

namespace ostrivane {
namespace {

constexpr const char* kNoFile = "/nonexistent/defaultprm.cfg";

using fuzz::WriteSeed;

void WriteSeeds(const std::string& folder) {
  test::CFakeClock clock;  // reading from bytes never waits
  test::CFakePluginTable plugins{{"tolvane"}};
  CDefaultsFile defaults(kNoFile, clock, {.plugins = &plugins});
  defaults.Read();  // no file: the seeds
  WriteSeed(folder, "seeds.cfg", defaults.Serialize());
  defaults.m_favourite = test::SampleItem(plugins);
  defaults.AddHistory(kHistoryDstDir, "/バックアップ");
  WriteSeed(folder, "sample.cfg", defaults.Serialize());
  test::CRefBytes version6;
  version6.Str(test::kRefMagic).Int(6);
  test::AppendSampleItem(version6, 6);
  for (int i = 0; i < kHistoryCount; ++i) version6.Count(1).Str("x");
  WriteSeed(folder, "version6.cfg", version6.Bytes());
}

}  // namespace
}  // namespace ostrivane

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  return ostrivane::fuzz::WriteSeedsWhenAsked(ostrivane::WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrivane;
  test::CFakeClock clock;  // reading from bytes never waits
  test::CFakePluginTable plugins{{"tolvane"}};
  {
    CDefaultsFile defaults(kNoFile, clock, {.plugins = &plugins, .quiet = true});
    if (defaults.ReadFromBytes(std::string_view(reinterpret_cast<const char*>(data), size))) {
      const std::string written = defaults.Serialize();
      CDefaultsFile again(kNoFile, clock, {.plugins = &plugins, .quiet = true});
      if (!again.ReadFromBytes(written) || again.Serialize() != written) std::abort();
    }
  }
  if (plugins.m_blocks.m_nLive != 0) std::abort();
  return 0;
}
