#pragma once
// The LZH archiver as a run uses it: whether it can be had at all (the validation asks
// before an item that packs may run), and extracting and packing an item's archive.
#include <string>

namespace ostrivane {

// What the user is told when an item packs and the archiver cannot be found.
inline constexpr char kArchiverMissing[] = "圧縮ツールである\nUNLHA32.DLL\nが見あたりません。";

class IRunArchiver {
 public:
  virtual ~IRunArchiver() = default;
  // Whether the archiver library can be used; loads it on the first call.
  virtual bool Available() = 0;
  // Each returns an empty text on success, else the archiver's message. work is the
  // item's archiver work folder.
  virtual std::string Extract(const std::string& archive, const std::string& into, const std::string& work) = 0;
  virtual std::string Pack(const std::string& folder, const std::string& archive, const std::string& work) = 0;
};

}  // namespace ostrivane
