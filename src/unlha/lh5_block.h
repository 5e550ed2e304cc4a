#pragma once
// One block of the -lh5- method: the literals and matches of a stretch of input, sent
// as a symbol count, three Huffman tables (the code-length code, the literal/length
// code, the position code) and the coded symbols. Each block carries its own tables,
// so the codes follow the data as its kind changes.
#include <cstdint>
#include <vector>

#include "unlha/bit_writer.h"

namespace ostrivane::unlha {

constexpr int kLh5WindowSize = 8192;  // the largest distance of a match
constexpr int kLh5MinMatch = 3;
constexpr int kLh5MaxMatch = 256;
constexpr int kLh5MaxBlockSymbols = 65535;  // the block header's 16-bit count

class CLh5Block {
 public:
  explicit CLh5Block(int maxSymbols);

  void AddLiteral(uint8_t byte) {
    m_arrCodes[m_nCount++] = byte;
    ++m_nCodeFreq[byte];
  }
  // length kLh5MinMatch to kLh5MaxMatch, distance 1 to kLh5WindowSize.
  void AddMatch(int length, int distance);

  bool IsFull() const { return m_nCount >= m_nMaxSymbols; }
  bool IsEmpty() const { return m_nCount == 0; }
  // Codes the block into out and empties it.
  void WriteTo(CBitWriter& out);

 private:
  void Clear();

  int m_nMaxSymbols;
  int m_nCount = 0;
  int m_nOffsets = 0;
  std::vector<uint16_t> m_arrCodes;    // literal (0-255) or length code (256-509)
  std::vector<uint16_t> m_arrOffsets;  // distance - 1 of each match, in order
  uint32_t m_nCodeFreq[510] = {};
  uint32_t m_nPositionFreq[14] = {};
};

}  // namespace ostrivane::unlha
