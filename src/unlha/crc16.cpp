#include "unlha/crc16.h"

#include <array>

namespace ostrivane::unlha {
namespace {

// Eight tables, so the loop takes eight bytes per step: the archiver checksums every
// byte it packs and unpacks, and a byte-at-a-time loop would be a visible part of it.
using CTables = std::array<std::array<uint16_t, 256>, 8>;

constexpr CTables MakeTables() {
  CTables tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    tables[0][i] = static_cast<uint16_t>(crc);
  }
  for (uint32_t i = 0; i < 256; ++i) {
    for (int t = 1; t < 8; ++t) {
      const uint16_t previous = tables[t - 1][i];
      tables[t][i] = static_cast<uint16_t>((previous >> 8) ^ tables[0][previous & 0xFF]);
    }
  }
  return tables;
}

constexpr CTables kTables = MakeTables();

}  // namespace

uint16_t UpdateCrc16(uint16_t crc, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint32_t value = crc;
  while (size >= 8) {
    value ^= bytes[0] | (bytes[1] << 8);
    value = kTables[7][value & 0xFF] ^ kTables[6][value >> 8] ^ kTables[5][bytes[2]] ^
            kTables[4][bytes[3]] ^ kTables[3][bytes[4]] ^ kTables[2][bytes[5]] ^ kTables[1][bytes[6]] ^
            kTables[0][bytes[7]];
    bytes += 8;
    size -= 8;
  }
  while (size-- > 0) value = (value >> 8) ^ kTables[0][(value ^ *bytes++) & 0xFF];
  return static_cast<uint16_t>(value);
}

}  // namespace ostrivane::unlha
