#pragma once
// The saved-parameter block as this plug-in keeps it: the memory functions the program
// calls (every byte behind a block comes from this library's heap and goes back to it)
// and careful reading of elements, since a block comes from a document that may have
// been written by any release, or never configured at all.
#include <cstdint>
#include <string>
#include <vector>

#include "core/plugin_abi.h"

namespace ostrivane::tolvane {

// An element array of this many records or more cannot be asked of the heap: its byte
// count would not fit the 32-bit counts the block was designed with.
inline constexpr int32_t kMaxElements = 153391690;

// Frees the payload of every element and the array; size 0 and data null after. The
// five parameters stay.
void FreeBlock(BK_SaveData& header);
// A deep copy of source over target (target freed first). When memory runs out the
// target is left empty rather than half-copied.
void CopyBlock(const BK_SaveData& source, BK_SaveData& target);
// data := an array of size records (zeroed), or null when size is 0 or less or the
// heap cannot give it.
void AllocArray(BK_SaveData& header);
// data := size bytes (zeroed), or null when size is 0 or less or the heap cannot give
// it.
void AllocElement(BK_SaveData& element);

// The element i when it exists: 0 <= i < size and the array is there. Null otherwise.
const BK_SaveData* ElementAt(const BK_SaveData& header, int i);
// The text held by element i, bounded by its payload size (a missing NUL never runs
// past it); fallback when the element or its payload is missing.
std::string ElementText(const BK_SaveData& header, int i, const std::string& fallback);

// Frees header and gives it one element per text (each with its NUL). The five
// parameters are left for the caller. False, with an empty block, when memory runs out.
bool StoreTexts(BK_SaveData& header, const std::vector<std::string>& texts);

}  // namespace ostrivane::tolvane
