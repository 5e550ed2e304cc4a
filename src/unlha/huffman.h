#pragma once
// Prefix codes for the LZH Huffman methods: code lengths with a length limit, and the
// canonical codes the decoders rebuild from those lengths (shorter codes first, then by
// symbol).
#include <cstdint>

namespace ostrivane::unlha {

// Lengths of an optimal prefix code over count symbols with the given frequencies, none
// longer than maxLength; unused symbols get 0. The code is complete (the decoders
// refuse any other), so at least two symbols must be used; returns the number of used
// symbols and, with fewer than two, leaves every length 0.
int BuildCodeLengths(const uint32_t* freq, int count, int maxLength, uint8_t* lengths);

// Canonical codes for the lengths (codes of unused symbols are left 0).
void BuildCanonicalCodes(const uint8_t* lengths, int count, uint16_t* codes);

}  // namespace ostrivane::unlha
