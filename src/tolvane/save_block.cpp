/*
 * Manages the two-level heap layout of a block: a header pointing to an array of records, each
 * with a payload of its own. The allocators zero what they hand out, and CopyBlock and StoreTexts
 * depend on this: after a failure halfway, FreeBlock can walk the whole array and find the records
 * not yet reached empty. CopyBlock and ElementText read the source through the range check of
 * ElementAt.
 */
#include "tolvane/save_block.h"

#include <cstdlib>
#include <cstring>

namespace ostrivane::tolvane {
namespace {

BK_SaveData* Elements(const BK_SaveData& header) { return static_cast<BK_SaveData*>(header.data); }

}  // namespace

// The payloads go before the array that holds their pointers. The header must be initialised,
// since size and data are read first; the reset at the end lets a second call find nothing to
// free.
void FreeBlock(BK_SaveData& header) {
  if (header.size > 0 && header.data != nullptr) {
    BK_SaveData* elements = Elements(header);
    for (int32_t i = 0; i < header.size; ++i) {
      if (elements[i].size > 0) std::free(elements[i].data);
      elements[i].data = nullptr;
    }
    std::free(header.data);
  }
  header.data = nullptr;
  header.size = 0;
}

void AllocArray(BK_SaveData& header) {
  header.data = nullptr;
  if (header.size <= 0 || header.size >= kMaxElements) return;
  header.data = std::calloc(static_cast<size_t>(header.size), sizeof(BK_SaveData));
}

void AllocElement(BK_SaveData& element) {
  element.data = nullptr;
  if (element.size <= 0) return;
  element.data = std::calloc(static_cast<size_t>(element.size), 1);
}

void CopyBlock(const BK_SaveData& source, BK_SaveData& target) {
  // Copying a block onto itself would free the source before it is read.
  if (&source == &target) return;
  FreeBlock(target);
  target = source;
  target.data = nullptr;
  if (source.size <= 0) return;
  AllocArray(target);
  if (target.data == nullptr) {
    target.size = 0;
    return;
  }
  BK_SaveData* to = Elements(target);
  for (int32_t i = 0; i < source.size; ++i) {
    const BK_SaveData* from = ElementAt(source, i);
    if (from == nullptr) continue;  // a missing array leaves zeroed elements
    to[i] = *from;
    // The record copy brought the source's payload pointer along; AllocElement replaces it, so the
    // two blocks do not share a payload.
    AllocElement(to[i]);
    if (to[i].size > 0 && to[i].data == nullptr) {
      FreeBlock(target);
      return;
    }
    if (to[i].data != nullptr && from->data != nullptr) {
      std::memcpy(to[i].data, from->data, static_cast<size_t>(to[i].size));
    }
  }
}

const BK_SaveData* ElementAt(const BK_SaveData& header, int i) {
  if (i < 0 || i >= header.size || header.data == nullptr) return nullptr;
  return &Elements(header)[i];
}

std::string ElementText(const BK_SaveData& header, int i, const std::string& fallback) {
  const BK_SaveData* element = ElementAt(header, i);
  if (element == nullptr || element->size <= 0 || element->data == nullptr) return fallback;
  const char* text = static_cast<const char*>(element->data);
  // Three bytes "abc" without a NUL give "abc"; a payload of one NUL gives an empty text, not the
  // fallback.
  return std::string(text, ::strnlen(text, static_cast<size_t>(element->size)));
}

bool StoreTexts(BK_SaveData& header, const std::vector<std::string>& texts) {
  FreeBlock(header);
  header.size = static_cast<int32_t>(texts.size());
  AllocArray(header);
  // An empty list also has a null array, but counts as success.
  if (header.size > 0 && header.data == nullptr) {
    header.size = 0;
    return false;
  }
  BK_SaveData* elements = Elements(header);
  for (size_t i = 0; i < texts.size(); ++i) {
    elements[i].size = static_cast<int32_t>(texts[i].size() + 1);
    AllocElement(elements[i]);
    if (elements[i].data == nullptr) {
      FreeBlock(header);
      return false;
    }
    std::memcpy(elements[i].data, texts[i].c_str(), texts[i].size() + 1);
  }
  return true;
}

}  // namespace ostrivane::tolvane
