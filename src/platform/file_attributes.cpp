/*
 * Derives an attribute code from name and mode, and applies one to a mode.
 */
#include "platform/file_attributes.h"

#include <sys/stat.h>

namespace ostrivane {

int32_t AttributeCode(std::string_view name, uint32_t mode) {
  int32_t code = kAttrBase;
  if ((mode & S_IWUSR) == 0) code |= kAttrReadOnly;
  if (!name.empty() && name.front() == '.') code |= kAttrHidden;
  return code;
}

uint32_t ModeWithAttributes(uint32_t mode, int32_t code) {
  if (code & kAttrReadOnly) return mode & ~static_cast<uint32_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  // Group and other write stay off: 0664 made read-only is 0444, then 0644.
  return mode | S_IWUSR;
}

}  // namespace ostrivane
