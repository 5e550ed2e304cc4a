/*
 * Sets up the plug-in library for a test and supplies the doubles it works with. CTolvaneTest
 * hands its front, clock and expansion function to the application object, and takes the front and
 * clock back before they are destroyed. CRawBlock builds settings blocks whose memory stays with
 * the test. The source folder used by the expansion is a global, because that function is passed
 * as a plain pointer and can carry no state.
 */
#include "support/tolvane_fixture.h"

#include <sys/stat.h>

#include <cstring>

#include "core/lexical_path.h"
#include "tolvane/entry_points.h"
#include "tolvane/stderr_front.h"
#include "tolvane/tolvane_app.h"
#include "unlha/unlha32.h"

namespace ostrivane::test {
namespace {

std::string g_sourceFolder;

// Cuts the text to leave room for the NUL: "abcdef" into size 5 gives "abcd". A size of 0 or less
// writes nothing.
void CopyBounded(const std::string& text, char* buffer, int size) {
  if (size <= 0) return;
  const size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

std::string ArchiverPath() {
  const char* bin = std::getenv("OSTRIVANE_BIN");
  return JoinPath(bin != nullptr ? bin : ".", UNLHA32_LIBRARY_NAME);
}

}  // namespace

EMsgAnswer CRecordingFront::ShowMessage(void*, const std::string& caption, const std::string& text, EMsgIcon icon,
                                        EMsgButtons buttons) {
  messages.push_back({caption, text, icon, buttons});
  // A message with only an OK button takes nothing from answers, so tests script replies to real
  // questions alone.
  if (buttons == EMsgButtons::kOk || answers.empty()) return tolvane::SafeAnswer(buttons);
  const EMsgAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

bool CRecordingFront::EditSettings(void* owner, tolvane::CSetParam& form) {
  // A false return from dialog acts as a cancel, and ConfirmOk is not reached.
  if (dialog && !dialog(form)) return false;
  return form.ConfirmOk(*this, owner);
}

CRawBlock::CRawBlock(int32_t param1, int32_t param2, int32_t param3, int32_t param4) {
  m_header.param1 = param1;
  m_header.param2 = param2;
  m_header.param3 = param3;
  m_header.param4 = param4;
  // Elements point into these strings. Growing the vector would move them, and short strings keep
  // their bytes inside the object, so the pointers hold for up to 64 payloads.
  m_payloads.reserve(64);
}

CRawBlock& CRawBlock::Text(const std::string& text) {
  return Bytes(text + '\0', static_cast<int32_t>(text.size() + 1));
}

CRawBlock& CRawBlock::Bytes(const std::string& bytes, int32_t size) {
  m_payloads.push_back(bytes);
  BK_SaveData element{};
  element.size = size;
  element.data = m_payloads.back().data();
  m_elements.push_back(element);
  return *this;
}

CRawBlock& CRawBlock::NoData(int32_t size) {
  BK_SaveData element{};
  element.size = size;
  m_elements.push_back(element);
  return *this;
}

// Call this after the last element is added, since another one may move the array that data points
// to.
BK_SaveData& CRawBlock::Header(int32_t size) {
  m_header.size = size >= 0 ? size : static_cast<int32_t>(m_elements.size());
  m_header.data = m_elements.empty() ? nullptr : m_elements.data();
  return m_header;
}

void TestExpansion(const char* text, char* output, int outputSize, char* missingKey, int missingKeySize) {
  std::string result;
  std::string missing;
  const std::string input = text;
  for (size_t i = 0; i < input.size();) {
    // With source folder "/s", "x<{NAME}<-" becomes "xnamed/s". A "<{" without a closing brace is
    // copied as it stands, and of several unknown keys the last is reported.
    if (input.compare(i, 2, "<{") == 0 && input.find('}', i) != std::string::npos) {
      const size_t close = input.find('}', i);
      const std::string key = input.substr(i + 2, close - i - 2);
      if (key == "NAME") {
        result += "named";
      } else {
        missing = key;
      }
      i = close + 1;
    } else if (input.compare(i, 2, "<-") == 0) {
      result += g_sourceFolder;
      i += 2;
    } else {
      result += input[i++];
    }
  }
  CopyBounded(result, output, outputSize);
  CopyBounded(missing, missingKey, missingKeySize);
}

void SetSourceFolder(const std::string& folder) { g_sourceFolder = folder; }

// m_dir is declared before m_tmp, so the folder exists when TMPDIR is pointed into it, and TMPDIR
// is restored before the folder is removed.
CTolvaneTest::CTolvaneTest() : m_tmp("TMPDIR", (m_dir / "tmp").c_str()) {
  m_clock.SetNow(LocalUnixTime(2007, 6, 11, 10, 20, 30));
  ::mkdir((m_dir / "tmp").c_str(), 0700);
  tolvane::CTolvaneApp& library = tolvane::CTolvaneApp::Instance();
  library.SetArchiverPath(ArchiverPath());
  library.SetFront(&m_front);
  library.SetClock(&m_clock);
  library.m_bHostCurrent = true;
  library.m_bNoticePending = true;
  tolvane::SetChangeStrFunc(&TestExpansion);
  SetSourceFolder(std::string());
}

CTolvaneTest::~CTolvaneTest() {
  // The run ends while front and clock are still set; only then are the pointers to these members
  // cleared.
  EndRun();
  tolvane::CTolvaneApp& library = tolvane::CTolvaneApp::Instance();
  library.SetFront(nullptr);
  library.SetClock(nullptr);
}

void CTolvaneTest::EndRun() { tolvane::CTolvaneApp::Instance().EndRun(); }

}  // namespace ostrivane::test
