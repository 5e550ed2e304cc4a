#pragma once
// The process's file mode creation mask, read without changing it: setting it to read
// it back would, for that instant, let files that other threads of the program create
// get modes nobody asked for.
#include <cstdint>

namespace ostrivane::unlha {

uint32_t ProcessUmask();

}  // namespace ostrivane::unlha
