#pragma once
// What the plug-in's tests share: a front that records what the plug-in shows and
// answers as told, blocks built element by element (also broken ones), an expansion
// that stands in for the program's, and a fixture that gives every test a fresh
// library state, a fixed clock and temporary trees.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/plugin_abi.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "tolvane/front.h"
#include "tolvane/set_param.h"

namespace ostrivane::test {

struct CShownMessage {
  std::string caption;
  std::string text;
  EMsgIcon icon;
  EMsgButtons buttons;
};

class CRecordingFront final : public tolvane::ITolvaneFront {
 public:
  EMsgAnswer ShowMessage(void* owner, const std::string& caption, const std::string& text, EMsgIcon icon,
                         EMsgButtons buttons) override;
  bool EditSettings(void* owner, tolvane::CSetParam& form) override;
  void OpenNotice(void* owner, const std::string& text) override { notices.push_back(text); }
  void CloseNotice() override { ++closedNotices; }
  void ShowOutdatedHost() override { ++outdatedNotices; }

  // The answers to the next questions, in order; the safe answer once they run out.
  std::deque<EMsgAnswer> answers;
  // What the dialog does with the form; it ends with OK when this returns true and the
  // form's check passes. Unset: OK without changes.
  std::function<bool(tolvane::CSetParam&)> dialog;
  std::vector<CShownMessage> messages;
  std::vector<std::string> notices;
  int closedNotices = 0;
  int outdatedNotices = 0;
};

// A block built element by element. Elements with data null or a size that does not
// match the text can be made on purpose; the memory is the test's own, never handed to
// the plug-in's free.
class CRawBlock {
 public:
  CRawBlock(int32_t param1, int32_t param2, int32_t param3, int32_t param4);
  // An element holding text and its NUL.
  CRawBlock& Text(const std::string& text);
  // An element whose payload is bytes with the given size field (no NUL added).
  CRawBlock& Bytes(const std::string& bytes, int32_t size);
  // An element with a size but no data.
  CRawBlock& NoData(int32_t size);
  // The header; size defaults to the number of elements made.
  BK_SaveData& Header(int32_t size = -1);

 private:
  std::vector<std::string> m_payloads;
  std::vector<BK_SaveData> m_elements;
  BK_SaveData m_header{};
};

// Stands in for the program's expansion: "<{NAME}" becomes "named" for the key NAME
// and nothing (the key reported missing) for any other key; "<-" becomes the folder
// given to SetSourceFolder. Everything else stays.
void TestExpansion(const char* text, char* output, int outputSize, char* missingKey, int missingKeySize);
void SetSourceFolder(const std::string& folder);

// A fresh plug-in state for each test: the recording front, a fixed clock (2007-06-11
// 10:20:30 local), the built archiver library, the test expansion; TMPDIR inside the
// test's own folder. Any run still open is ended at the end.
class CTolvaneTest : public ::testing::Test {
 protected:
  CTolvaneTest();
  ~CTolvaneTest() override;

  // Ends the library's run without packing.
  void EndRun();

  CTempDir m_dir;
  CRecordingFront m_front;
  CFakeClock m_clock;
  CScopedEnv m_tmp;
};

}  // namespace ostrivane::test
