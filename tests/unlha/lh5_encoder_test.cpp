// The -lh5- encoder against the decoder of the library the archiver reads with: every
// stream it writes must decode to the input, whatever the input's kind and size.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "unlha/crc16.h"
#include "unlha/huffman.h"
#include "unlha/lh5_encoder.h"

extern "C" {
#include <lha_decoder.h>
}

namespace ostrivane::unlha {
namespace {

// Sends data through CLh5Encoder and back through the C decoder, and compares the result with the
// input. Encode feeds the encoder in pieces and gathers its output; Decode lets the decoder pull
// those bytes through the ReadSource callback, which keeps its place in a CSource. The inputs come
// from generators with fixed seeds, so a failing case fails again on the next run. The last two
// tests check the Huffman code lengths and the CRC on their own.
struct CSource {
  const std::string* data;
  size_t pos = 0;
};

// Hands out at most what is left, so pos never passes the end and the subtraction cannot wrap.
// Once the data is used up it returns 0, which tells the decoder that the input has ended.
size_t ReadSource(void* buf, size_t size, void* handle) {
  auto* source = static_cast<CSource*>(handle);
  const size_t n = std::min(size, source->data->size() - source->pos);
  std::memcpy(buf, source->data->data() + source->pos, n);
  source->pos += n;
  return n;
}

// The caller supplies the unpacked length, which the decoder needs at creation. The decoder reads
// packed through a borrowed pointer, so the string must stay alive until the decoder is freed.
std::string Decode(const std::string& packed, size_t length) {
  CSource source{&packed};
  char method[] = "-lh5-";
  LHADecoder* decoder = lha_decoder_new(lha_decoder_for_name(method), ReadSource, &source, length);
  std::string out(length, '\0');
  size_t done = 0;
  while (done < length) {
    const size_t n = lha_decoder_read(decoder, reinterpret_cast<uint8_t*>(out.data()) + done, length - done);
    // A stream that ends early gives 0 here; without the break the loop would never end.
    if (n == 0) break;
    done += n;
  }
  lha_decoder_free(decoder);
  // Cut to what was really decoded, so a short stream fails the comparison by its length instead
  // of hiding behind zero bytes.
  out.resize(done);
  return out;
}

// Output is taken and cleared after each Write, or the next round would append the same bytes
// twice. Finish then adds what the encoder still held back. 250000 bytes at the default piece go
// in as 100000, 100000 and 50000. The piece must not be 0, or the loop would stand still.
std::string Encode(const std::string& input, const CLh5Tuning& tuning = CLh5Tuning(), size_t piece = 100000) {
  CLh5Encoder encoder(tuning);
  encoder.Reset();
  std::string packed;
  for (size_t at = 0; at < input.size(); at += piece) {
    const size_t n = std::min(piece, input.size() - at);
    encoder.Write(reinterpret_cast<const uint8_t*>(input.data()) + at, n);
    packed += encoder.Output();
    encoder.Output().clear();
  }
  encoder.Finish();
  packed += encoder.Output();
  return packed;
}

// The alphabet limits the byte values: 2 gives only the bytes 0 and 1, 256 gives all of them.
std::string RandomBytes(size_t size, uint32_t seed, int alphabet = 256) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random() % alphabet);
  return out;
}

// The seed is fixed, so a shorter text is a prefix of a longer one. The final cut may fall inside
// a multi-byte character, which does not matter to a byte compressor.
std::string Text(size_t size) {
  static const char* words[] = {"archive ", "folder ", "copy ", "mirror ", "generation ", "\n", "日本語 ", "backup "};
  std::mt19937 random(7);
  std::string out;
  while (out.size() < size) out += words[random() % 8];
  out.resize(size);
  return out;
}

struct CStreamCase {
  const char* name;
  std::string input;
};

TEST(Lh5Encoder, EveryKindOfInputDecodesToItself) {
  std::string period8192 = RandomBytes(8192, 3);
  std::string atWindowEdge = period8192 + period8192 + period8192;  // matches only 8192 back
  std::string shortRuns;
  // Run lengths go from 1 to 7 over three letters: a, bb, ccc, aaaa and so on. Neighbouring runs
  // differ in letter, so no two of them merge.
  for (int i = 0; i < 5000; ++i) shortRuns += std::string(1 + i % 7, static_cast<char>('a' + i % 3));
  const CStreamCase cases[] = {
      {"one byte", "x"},
      {"two bytes", "xy"},
      {"three equal bytes", "aaa"},
      {"one symbol repeated (single-code tables)", std::string(300000, 'z')},
      {"two symbols", RandomBytes(70000, 1, 2)},
      {"text", Text(1500000)},
      {"random", RandomBytes(700000, 2)},
      {"matches exactly a window back", atWindowEdge},
      {"short runs", shortRuns},
      {"small alphabet over many blocks", RandomBytes(400000, 4, 5)},
  };
  for (const CStreamCase& c : cases) {
    const std::string packed = Encode(c.input);
    EXPECT_EQ(Decode(packed, c.input.size()), c.input) << c.name;
  }
}

TEST(Lh5Encoder, CompressesRedundantDataAndResetsBetweenStreams) {
  const std::string text = Text(200000);
  const std::string packed = Encode(text);
  EXPECT_LT(packed.size(), text.size() / 3);

  // A second stream must not refer back into the first.
  CLh5Encoder encoder;
  encoder.Reset();
  encoder.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  encoder.Finish();
  encoder.Reset();
  // The text uses the same words as the first stream, so data left in the window would offer ready
  // matches. A fresh decoder has no such history and would turn them into wrong bytes.
  encoder.Write(reinterpret_cast<const uint8_t*>(text.data()), 5000);
  encoder.Finish();
  EXPECT_EQ(Decode(encoder.Output(), 5000), text.substr(0, 5000));
}

TEST(Lh5Encoder, SmallBlocksAndEveryFeedSizeDecode) {
  CLh5Tuning tuning;
  // Small blocks make the encoder start new code tables often within one stream, above all in the
  // random part, where matches are rare.
  tuning.blockSymbols = 1000;
  const std::string input = Text(300000) + RandomBytes(100000, 9);
  // A piece of 1 crosses every internal boundary byte by byte, while 1 MiB is more than the 400000
  // input bytes and gives a single Write.
  for (size_t piece : {1u, 7u, 4096u, 1u << 20}) {
    EXPECT_EQ(Decode(Encode(input, tuning, piece), input.size()), input) << piece;
  }
}

TEST(Huffman, LengthsAreCompleteAndLimitedForSkewedFrequencies) {
  // Fibonacci frequencies give the deepest possible tree.
  uint32_t freq[40];
  freq[0] = freq[1] = 1;
  // The last value is 102334155, which still fits 32 bits. Without a limit, 40 such symbols would
  // need codes of up to 39 bits, so the limit of 16 has to take effect.
  for (int i = 2; i < 40; ++i) freq[i] = freq[i - 1] + freq[i - 2];
  uint8_t lengths[40];
  ASSERT_EQ(BuildCodeLengths(freq, 40, 16, lengths), 40);
  double kraft = 0;
  for (uint8_t length : lengths) {
    EXPECT_GE(length, 1);
    EXPECT_LE(length, 16);
    // A code is complete when these shares add up to 1, as lengths 1, 2 and 2 do with 0.5 + 0.25 +
    // 0.25. Each share is a power of two, so the sum in a double is exact.
    kraft += 1.0 / (1u << length);
  }
  EXPECT_DOUBLE_EQ(kraft, 1.0);
  // The most frequent symbol never gets a longer code than a rarer one.
  EXPECT_LE(lengths[39], lengths[0]);
}

TEST(Crc16, MatchesTheArchiveFormatsCheckValue) {
  // The check value of this CRC (ARC/LHA, reflected 0x8005 from 0) for "123456789".
  EXPECT_EQ(UpdateCrc16(0, "123456789", 9), 0xBB3D);
  // Pieces give the same result as the whole.
  const std::string text = Text(1000);
  // The result for the first 333 bytes is the start value for the other 667.
  EXPECT_EQ(UpdateCrc16(UpdateCrc16(0, text.data(), 333), text.data() + 333, 667), UpdateCrc16(0, text.data(), 1000));
}

}  // namespace
}  // namespace ostrivane::unlha
