#pragma once
// Where an item's work folders go and how a fresh one is made: shared by the run's
// checks and by the commands that unpack a store outside a run.
#include <cstdint>
#include <string>

#include "platform/work_folders.h"

namespace ostrivane {

class CAppSettings;

// The folder that holds work folders of one kind: 1 the temporary folder, 2 the
// settings folder, 3 the folder the user chose. Other stored values act as 1.
std::string WorkBase(int32_t kind, const std::string& chosen, const CAppSettings& settings);

// Creates a fresh work folder base/pattern (pattern holds one %d) with the first free
// number and registers it for the clean-up. A name that exists is never taken over,
// also when it appears only after the search for a free one: then the next number is
// tried. False when none could be made; path then names the last one tried.
[[nodiscard]] bool CreateWorkFolder(const std::string& base, const char* pattern, CWorkFolders& folders,
                                    std::string& path);

}  // namespace ostrivane
