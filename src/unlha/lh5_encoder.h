#pragma once
// The -lh5- compressor: LZ77 over an 8 KiB window, found with hash chains and lazy
// matching, coded in blocks with the method's Huffman tables. Memory use is fixed,
// whatever the size of the input.
#include <cstdint>
#include <string>
#include <vector>

#include "unlha/bit_writer.h"
#include "unlha/lh5_block.h"

namespace ostrivane::unlha {

// How hard the matcher looks; the defaults balance speed and size for mixed trees.
struct CLh5Tuning {
  int maxChain = 96;      // candidates tried per position
  int goodLength = 16;    // a previous match this long quarters the search
  int lazyLength = 32;    // a previous match this long is taken without looking further
  int niceLength = 128;   // a match this long ends the search
  int tooFar = 4096;      // a 3-byte match further back than this is not worth its codes
  int blockSymbols = 32768;
};

class CLh5Encoder {
 public:
  explicit CLh5Encoder(const CLh5Tuning& tuning = CLh5Tuning());

  // Starts a new stream: nothing of the previous input is matched against.
  void Reset();
  void Write(const uint8_t* data, size_t size);
  // Codes what is left and pads the last byte.
  void Finish();
  // The coded bytes so far; the caller takes them away as they grow.
  std::string& Output() { return m_bits.Bytes(); }

 private:
  void Compress(bool atEnd);
  int Insert(int pos);
  int LongestMatch(int pos, int candidate, int previousLength, int& distance) const;
  void EmitLiteral(uint8_t byte);
  void EmitMatch(int length, int distance);
  void Slide();

  CLh5Tuning m_tuning;
  std::vector<uint8_t> m_arrBuffer;  // the window behind m_nPos and the input ahead of it
  std::vector<int32_t> m_arrHead;    // the latest position of each hash
  std::vector<int32_t> m_arrPrev;    // the position before it with the same hash
  int m_nEnd = 0;                    // input in the buffer ends here
  int m_nPos = 0;                    // the next position to code
  int m_nStart = 0;                  // the current stream starts here
  bool m_bMatchAvailable = false;    // the byte before m_nPos still waits to be coded
  int m_nMatchLength = kLh5MinMatch - 1;
  int m_nMatchDistance = 0;
  CLh5Block m_block;
  CBitWriter m_bits;
};

}  // namespace ostrivane::unlha
