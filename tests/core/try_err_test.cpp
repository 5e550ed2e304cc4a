/*
 * Checks how a failure becomes text for the user. A CTryErr shows its own message when it carries
 * one, while PlatformFailureText turns an exception into three lines: kind, description, and
 * module with line number. It takes either the exception object or the std::exception_ptr from a
 * catch-all handler, and both routes must give the same layout. FailureDescription is checked
 * apart for its cap of 100 characters.
 */
#include "core/try_err.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "core/text.h"
#include "support/message_recorder.h"

namespace ostrivane {
namespace {

TEST(CTryErr, ConstructionAndCopy) {
  const CTryErr empty;
  EXPECT_FALSE(empty.m_bMessage);
  EXPECT_EQ(empty.m_strMessage, "");
  EXPECT_EQ(empty.m_nAppend, 0);

  const CTryErr message("メモリ不足です", 1);
  const CTryErr copy(message);
  EXPECT_TRUE(copy.m_bMessage);
  EXPECT_EQ(copy.m_strMessage, "メモリ不足です");
  EXPECT_EQ(copy.m_nAppend, 1);
}

TEST(CTryErr, ShowsACarriedMessageOnlyAsInformation) {
  test::CMessageRecorder host;
  // A default error carries no message, so Show must leave the host alone instead of opening an
  // empty box.
  CTryErr().Show(host);
  EXPECT_TRUE(host.Shown().empty());

  try {
    throw CTryErr("メモリ不足です\nメニュ｛設定|ｼｽﾃﾑ設定｝にて作業バッファを少なくしてください", 0);
  } catch (const CTryErr& error) {
    error.Show(host);
  }
  ASSERT_EQ(host.Shown().size(), 1u);
  EXPECT_EQ(host.Shown()[0].text,
            "メモリ不足です\nメニュ｛設定|ｼｽﾃﾑ設定｝にて作業バッファを少なくしてください");
  EXPECT_EQ(host.Shown()[0].icon, EMsgIcon::kInformation);
  EXPECT_EQ(host.Shown()[0].buttons, EMsgButtons::kOk);
}

TEST(PlatformFailureText, KindDescriptionModuleAndLine) {
  const std::bad_alloc memory;
  const CFileFailure file("open failed: /data/a.txt");
  const CArchiveFailure archive("unexpected end of document");
  const std::filesystem::filesystem_error fsError(
      "copy", std::make_error_code(std::errc::permission_denied));
  const std::runtime_error other("something else");
  EXPECT_EQ(PlatformFailureText(memory, kBoundaryEnumFileDlg),
            "メモリ不足\nstd::bad_alloc\nD_EnumFileDlg(148)");
  EXPECT_EQ(PlatformFailureText(file, kBoundaryCopyInfo),
            "ﾌｧｲﾙｱｸｾｽ異常\nopen failed: /data/a.txt\nDAT_COPYINFO(1791)");
  EXPECT_EQ(PlatformFailureText(archive, kBoundaryQuorvelinDoc),
            "ｱｰｶｲﾌﾞ異常\nunexpected end of document\nQuorvelinDoc(174)");
  EXPECT_EQ(PlatformFailureText(other, "DAT_COPYINFO", 1791),
            "例外発生\nsomething else\nDAT_COPYINFO(1791)");
  // filesystem_error also derives from std::runtime_error, so the file kind must win over the
  // general one; bad_array_new_length likewise counts as its base bad_alloc.
  EXPECT_EQ(FailureKindOf(fsError), EFailureKind::kFile);
  EXPECT_EQ(FailureKindOf(std::bad_array_new_length()), EFailureKind::kMemory);
}

TEST(PlatformFailureText, FromWhateverACatchAllCaught) {
  // The text is built inside the handler, where std::current_exception still refers to the thrown
  // value.
  auto caught = [](auto thrown) {
    try {
      throw thrown;
    } catch (...) {
      return PlatformFailureText(std::current_exception(), kBoundaryEnumFileDlg);
    }
  };
  EXPECT_EQ(caught(CArchiveFailure("bad")), "ｱｰｶｲﾌﾞ異常\nbad\nD_EnumFileDlg(148)");
  EXPECT_EQ(caught(std::bad_alloc()), "メモリ不足\nstd::bad_alloc\nD_EnumFileDlg(148)");
  // An int has no what(), so the description is empty but its line stays.
  EXPECT_EQ(caught(42), "例外発生\n\nD_EnumFileDlg(148)");
}

TEST(FailureDescription, CutToOneHundredCharactersNeverInsideOne) {
  EXPECT_EQ(FailureDescription(std::runtime_error("")), "");
  EXPECT_EQ(FailureDescription(std::runtime_error("short")), "short");

  std::string katakana;  // 150 half-width katakana, three bytes each
  for (int i = 0; i < 150; ++i) katakana += "ｱ";
  const std::string cut = FailureDescription(CFileFailure(katakana));
  // 100 characters of three bytes are 300 bytes.
  EXPECT_EQ(cut, katakana.substr(0, 300));

  std::string mixed = "x";  // one byte, then 120 three-byte characters
  for (int i = 0; i < 120; ++i) mixed += "表";
  const std::string mixedCut = FailureDescription(std::runtime_error(mixed));
  // x and 99 wide characters make 100, so 298 bytes remain; a cut at 300 bytes would split the
  // next one.
  EXPECT_EQ(mixedCut.size(), 1u + 99 * 3);
  EXPECT_TRUE(IsValidUtf8(mixedCut));

  const std::string ascii(150, 'a');
  EXPECT_EQ(FailureDescription(std::runtime_error(ascii)), std::string(100, 'a'));
}

}  // namespace
}  // namespace ostrivane
