#pragma once
// Packs codes into bytes, most significant bit first, as the LZH Huffman methods read
// them.
#include <cstdint>
#include <string>

namespace ostrivane::unlha {

class CBitWriter {
 public:
  // Appends the count low bits of bits (count at most 32).
  void Put(uint32_t bits, int count) {
    m_nAcc = (m_nAcc << count) | (bits & ((uint64_t{1} << count) - 1));
    m_nBits += count;
    if (m_nBits >= 32) Spill();
  }
  // Pads the last byte with zero bits and makes it a finished byte.
  void AlignToByte();
  // The finished bytes, which the caller takes away from time to time.
  std::string& Bytes() { return m_strOut; }

 private:
  void Spill() {
    m_nBits -= 32;
    const auto word = static_cast<uint32_t>(m_nAcc >> m_nBits);
    const char bytes[4] = {static_cast<char>(word >> 24), static_cast<char>(word >> 16),
                           static_cast<char>(word >> 8), static_cast<char>(word)};
    m_strOut.append(bytes, 4);
  }

  uint64_t m_nAcc = 0;  // the low m_nBits bits are pending
  int m_nBits = 0;
  std::string m_strOut;
};

inline void CBitWriter::AlignToByte() {
  while (m_nBits >= 8) {
    m_nBits -= 8;
    m_strOut.push_back(static_cast<char>(m_nAcc >> m_nBits));
  }
  if (m_nBits > 0) {
    m_strOut.push_back(static_cast<char>(m_nAcc << (8 - m_nBits)));
    m_nBits = 0;
  }
}

}  // namespace ostrivane::unlha
