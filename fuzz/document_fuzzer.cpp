// Feeds arbitrary bytes to the settings document reader. Whatever the bytes, reading
// must neither crash nor leak nor allocate for sizes the data cannot hold, and a
// document that was read must write and read back to the same bytes.
//
// With OSTRIVANE_FUZZ_SEEDS=folder the program writes its seed documents there and ends.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_seeds.h"
#include "settings/document.h"
#include "settings/settings_test_support.h"

namespace ostrivane {
namespace {

using fuzz::WriteSeed;

void WriteSeeds(const std::string& folder) {
  test::CFakePluginTable plugins{{"tolvane", "alpha"}};
  CQuorvelinDoc doc(&plugins);
  doc.OnNewDocument();
  WriteSeed(folder, "empty.qvn", doc.Serialize());
  doc.m_list.m_items.Add(test::SampleItem(plugins));
  doc.m_list.m_items.Add(CCopyDirInfo());
  doc.m_list.m_items[1].m_strDstDir = "/Ελληνικά";
  WriteSeed(folder, "sample9.qvn", doc.Serialize());
  for (int version = 5; version <= 8; ++version) {
    test::CRefBytes file;
    test::AppendDocumentHead(file, version, true);
    file.Count(1);
    test::AppendSampleItem(file, version);
    WriteSeed(folder, ("sample" + std::to_string(version) + ".qvn").c_str(), file.Bytes());
  }
}

}  // namespace
}  // namespace ostrivane

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  return ostrivane::fuzz::WriteSeedsWhenAsked(ostrivane::WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrivane;
  test::CFakePluginTable plugins{{"tolvane", "alpha"}};
  {
    CQuorvelinDoc doc(&plugins);
    std::string message;
    if (doc.ReadFrom(std::string(reinterpret_cast<const char*>(data), size), message)) {
      const std::string written = doc.Serialize();
      CQuorvelinDoc again(&plugins);
      if (!again.ReadFrom(written, message) || again.Serialize() != written) std::abort();
    } else if (message.empty()) {
      std::abort();  // a refused document always says why
    }
  }
  if (plugins.m_blocks.m_nLive != 0) std::abort();  // a block the host did not free
  return 0;
}
