#pragma once
// The copy list: the copy items in the order in which they run, and the completion
// settings of the whole list.
#include <cstdint>
#include <string>

#include "core/tt_array.h"
#include "settings/copy_dir_info.h"

namespace ostrivane {

struct CCopyDirList {
  TTArray<CCopyDirInfo> m_items;
  int32_t m_bSound = 0;
  int32_t m_bSpeaker = 1;
  std::string m_strWavFile;
  int32_t m_bNetSend = 0;
  std::string m_strNetTo = "送信先を入力してください";
  std::string m_strNetMsg = "コピーが完了しました(OSTRIVANE)";

  // No items, the completion settings at their defaults.
  void Reset() { *this = CCopyDirList(); }
};

}  // namespace ostrivane
