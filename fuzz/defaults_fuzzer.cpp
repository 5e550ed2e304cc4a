// Feeds arbitrary bytes to the defaults file reader. Whatever the bytes, reading must
// neither crash nor leak nor allocate for sizes the data cannot hold, and what was read
// must write and read back to the same bytes.
//
// With OSTRIVANE_FUZZ_SEEDS=folder the program writes its seed files there and ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "settings/defaults_file.h"
#include "settings/settings_test_support.h"

namespace ostrivane {
namespace {

// Nothing here waits: reading from bytes never retries.
class CStillClock final : public IClock {
 public:
  uint64_t TickCount() override { return 0; }
  void Sleep(uint32_t) override {}
  std::time_t Now() override { return 0; }
};

constexpr const char* kNoFile = "/nonexistent/defaultprm.cfg";

void WriteSeed(const std::string& folder, const char* name, const std::string& bytes) {
  const std::string path = folder + "/" + name;
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
}

void WriteSeeds(const std::string& folder) {
  CStillClock clock;
  test::CFakePluginTable plugins{{"tolvane"}};
  CDefaultsFile defaults(kNoFile, clock, &plugins);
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
  if (const char* folder = std::getenv("OSTRIVANE_FUZZ_SEEDS")) {
    ostrivane::WriteSeeds(folder);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrivane;
  CStillClock clock;
  test::CFakePluginTable plugins{{"tolvane"}};
  {
    CDefaultsFile defaults(kNoFile, clock, &plugins, nullptr, nullptr, true);
    if (defaults.ReadFromBytes(std::string_view(reinterpret_cast<const char*>(data), size))) {
      const std::string written = defaults.Serialize();
      CDefaultsFile again(kNoFile, clock, &plugins, nullptr, nullptr, true);
      if (!again.ReadFromBytes(written) || again.Serialize() != written) std::abort();
    }
  }
  if (plugins.m_blocks.m_nLive != 0) std::abort();
  return 0;
}
