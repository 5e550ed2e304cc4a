#pragma once
// The attribute code the program keeps for a file: the Windows attribute bits shifted
// left by one with bit 0 always set. On Linux read-only means the owner may not write,
// hidden means the name begins with "."; system and archive are never on.
#include <cstdint>
#include <string_view>

namespace ostrivane {

enum EAttrCode : int32_t {
  kAttrBase = 0x01,
  kAttrReadOnly = 0x02,
  kAttrHidden = 0x04,
  kAttrSystem = 0x08,
  kAttrArchive = 0x40,
};

int32_t AttributeCode(std::string_view name, uint32_t mode);

// The permission bits that carry attribute code: read-only on clears every write bit,
// read-only off gives the owner write permission; hidden, system and archive change
// nothing (hiding would mean renaming).
uint32_t ModeWithAttributes(uint32_t mode, int32_t code);

}  // namespace ostrivane
