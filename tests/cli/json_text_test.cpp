// The JSON text of the run summary: strings escaped so that any JSON reader takes them,
// whatever bytes a file name holds, and values written with their commas.
#include "cli/json_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/json_reader.h"

namespace ostrivane::cli {
namespace {

TEST(JsonString, EscapesWhatJsonRequiresKeepsUtf8AndReplacesOtherBytes) {
  const struct {
    const char* name;
    std::string text;
    std::string json;
  } cases[] = {
      {"empty", "", "\"\""},
      {"plain", "a.txt", "\"a.txt\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"slash stays", "/src/a", "\"/src/a\""},
      {"line ends and tab", "one\ntwo\r\tthree", "\"one\\ntwo\\r\\tthree\""},
      {"other controls", std::string("\x00\x01\x1b\x1f", 4), "\"\\u0000\\u0001\\u001b\\u001f\""},
      {"delete stays", "\x7f", "\"\x7f\""},
      {"Japanese", "※ コピーに失敗", "\"※ コピーに失敗\""},
      {"half-width katakana", "ﾌｧｲﾙ", "\"ﾌｧｲﾙ\""},
      {"four-byte character", "\xF0\x9F\x93\x81", "\"\xF0\x9F\x93\x81\""},
      {"Latin-1 byte", "caf\xE9.txt", "\"caf\\ufffd.txt\""},
      {"cut sequence", "\xE6\x97", "\"\\ufffd\\ufffd\""},
      {"surrogate", "\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
      {"overlong slash", "\xC0\xAF", "\"\\ufffd\\ufffd\""},
      {"CP932 name", "\x83\x65\x83\x58\x83\x67", "\"\\ufffde\\ufffdX\\ufffdg\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.name;
}

// Whatever a name holds, a JSON reader takes the string: valid UTF-8 comes back as it
// was, every other byte as U+FFFD.
TEST(JsonString, EveryByteReadsBackInAJsonReader) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string text = "x" + std::string(1, static_cast<char>(byte)) + "y";
    test::CJsonValue value;
    std::string error;
    ASSERT_TRUE(test::ParseJson(JsonString(text), value, error)) << byte << ": " << error;
    EXPECT_EQ(value.text, byte < 0x80 ? text : std::string("x\xEF\xBF\xBDy")) << byte;
  }
}

TEST(JsonWriter, WritesNestedValuesWithTheirCommas) {
  CJsonWriter json;
  json.BeginObject()
      .Key("status").Number(3)
      .Key("stop").Null()
      .Key("list").BeginArray().Bool(true).Bool(false).String("a\"b").BeginObject().EndObject().EndArray()
      .Key("empty").BeginArray().EndArray()
      .Key("inner").BeginObject().Key("n").Number(-7).EndObject()
      .EndObject();
  EXPECT_EQ(json.Text(),
            "{\"status\":3,\"stop\":null,\"list\":[true,false,\"a\\\"b\",{}],\"empty\":[],\"inner\":{\"n\":-7}}");
  test::CJsonValue value;
  std::string error;
  ASSERT_TRUE(test::ParseJson(json.Text(), value, error)) << error;
  EXPECT_EQ(value["inner"]["n"].number, -7);
}

}  // namespace
}  // namespace ostrivane::cli
