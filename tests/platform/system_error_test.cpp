/*
 * An errno value becomes the system's message followed by the code in upper-case hex and in
 * decimal.
 */
#include "platform/system_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace ostrivane {
namespace {

TEST(SystemErrorText, SystemMessageThenTheCodeInHexAndDecimal) {
  const std::string text = SystemErrorText(EACCES);
  EXPECT_EQ(text, std::string("Permission denied\nｴﾗｰNo:hex(D),dec(13)"));
  // 1235 is 4*256 + 13*16 + 3, hence 4D3. The message for an unknown code is left unchecked.
  EXPECT_NE(SystemErrorText(1235).find("ｴﾗｰNo:hex(4D3),dec(1235)"), std::string::npos);
}

}  // namespace
}  // namespace ostrivane
