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

  void Reset() {
    m_blindDst.clear();
    m_blindSrc.clear();
    m_reported.clear();
  }
};

}  // namespace ostrivane
