#pragma once
// The seed corpus of a fuzz target: with OSTRIVANE_FUZZ_SEEDS=folder the target writes
// its seed files there and ends instead of fuzzing.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ostrivane::fuzz {

inline void WriteSeed(const std::string& folder, const char* name, const std::string& bytes) {
  const std::string path = folder + "/" + name;
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
}

// Called from LLVMFuzzerInitialize with the target's seed writer.
inline int WriteSeedsWhenAsked(void (*writeSeeds)(const std::string& folder)) {
  if (const char* folder = std::getenv("OSTRIVANE_FUZZ_SEEDS")) {
    writeSeeds(folder);
    std::exit(0);
  }
  return 0;
}

}  // namespace ostrivane::fuzz
