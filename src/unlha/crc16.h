#pragma once
// The CRC-16 of LZH archives (polynomial 0xA001 in reflected form, starting at 0): one
// over each entry's original data, one over each level-2 header.
#include <cstddef>
#include <cstdint>

namespace ostrivane::unlha {

uint16_t UpdateCrc16(uint16_t crc, const void* data, size_t size);

}  // namespace ostrivane::unlha
