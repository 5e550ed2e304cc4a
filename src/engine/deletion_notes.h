#pragma once
// What the deletions of one pass over an item remember from folder to folder: the
// places where the other side could not be read, below which nothing is deleted, and
// the folders whose withheld deletion was already reported.
#include <string>
#include <vector>

namespace ostrivane {

struct CDeletionNotes {
  // Relative paths of the to side (m_blindDst) and of the from side (m_blindSrc) at and
  // below which nothing is deleted, because what the other side holds there is unknown.
  // "" stands for the whole side.
  std::vector<std::string> m_blindDst;
  std::vector<std::string> m_blindSrc;
  // Folders whose withheld deletion was reported in this pass (each is reported once).
  std::vector<std::string> m_reported;
  // Relative paths of the from side whose destination folder could not be made: nothing
  // at or below them is copied, counted or deleted on either side.
  std::vector<std::string> m_failedFolders;
  // Whether the folder each side's deletions pair against (index 1: the to side's
  // deletions pair against the from root; 0: the from side's against the to root) was
  // seen to hold something: -1 not looked at yet, 0 empty or missing, 1 holds entries.
  int32_t m_nPairHolds[2] = {-1, -1};

  void Reset() {
    m_blindDst.clear();
    m_blindSrc.clear();
    m_reported.clear();
    m_failedFolders.clear();
    m_nPairHolds[0] = m_nPairHolds[1] = -1;
  }
};

// True when rel is place itself or lies below it ("" covers everything).
inline bool CoversRel(const std::string& place, const std::string& rel) {
  if (place.empty()) return true;
  if (rel.size() < place.size() || rel.compare(0, place.size(), place) != 0) return false;
  return rel.size() == place.size() || rel[place.size()] == '/';
}

inline bool AnyCovers(const std::vector<std::string>& places, const std::string& rel) {
  for (const std::string& place : places) {
    if (CoversRel(place, rel)) return true;
  }
  return false;
}

}  // namespace ostrivane
