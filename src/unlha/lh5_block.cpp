#include "unlha/lh5_block.h"

#include <algorithm>
#include <cstring>

#include "unlha/huffman.h"

namespace ostrivane::unlha {
namespace {

constexpr int kCodeCount = 510;        // 256 literals and the lengths 3 to 256
constexpr int kCodeCountBits = 9;
constexpr int kLengthCodeCount = 19;   // code lengths 0 to 16, and three runs of zeros
constexpr int kLengthCodeCountBits = 5;
constexpr int kPositionCount = 14;     // bit lengths 0 to 13 of distance - 1
constexpr int kPositionCountBits = 4;
constexpr int kMaxCodeLength = 16;

int PositionSlot(uint32_t offset) { return offset == 0 ? 0 : 32 - __builtin_clz(offset); }

struct CTable {
  uint8_t lengths[kCodeCount] = {};
  uint16_t codes[kCodeCount] = {};
  int used = 0;
  int single = 0;  // the one symbol of a table with fewer than two used symbols

  void Build(const uint32_t* freq, int count) {
    used = BuildCodeLengths(freq, count, kMaxCodeLength, lengths);
    if (used >= 2) {
      BuildCanonicalCodes(lengths, count, codes);
    } else {
      single = static_cast<int>(std::find_if(freq, freq + count, [](uint32_t f) { return f > 0; }) - freq);
      if (single == count) single = 0;
    }
  }
  // A table with one symbol sends it with zero bits.
  void Put(CBitWriter& out, int symbol) const { out.Put(codes[symbol], lengths[symbol]); }
};

int TrimmedCount(const uint8_t* lengths, int count) {
  while (count > 0 && lengths[count - 1] == 0) --count;
  return count;
}

// Visits the symbols of the code-length code that describe the literal/length code:
// length k as symbol k + 2, and runs of zero lengths as symbols 0 (one zero), 1 (3 to
// 18 zeros, 4 more bits) and 2 (20 or more, 9 more bits); 19 zeros are 0 then 1.
template <typename FVisit>
void VisitCodeLengthSymbols(const uint8_t* lengths, FVisit visit) {
  const int n = TrimmedCount(lengths, kCodeCount);
  int i = 0;
  while (i < n) {
    const int k = lengths[i++];
    if (k != 0) {
      visit(k + 2, 0, 0);
      continue;
    }
    int run = 1;
    while (i < n && lengths[i] == 0) ++i, ++run;
    if (run <= 2) {
      for (int j = 0; j < run; ++j) visit(0, 0, 0);
    } else if (run <= 18) {
      visit(1, run - 3, 4);
    } else if (run == 19) {
      visit(0, 0, 0);
      visit(1, 15, 4);
    } else {
      visit(2, run - 20, kCodeCountBits);
    }
  }
}

// The lengths of the code-length code and of the position code: a count, then each
// length in 3 bits, 7 and more as 111 followed by a unary rest. After the third length
// of the code-length code, 2 bits say how many of the next three lengths are zero.
void WriteSmallTable(CBitWriter& out, const CTable& table, int count, int countBits, int skipAfter) {
  if (table.used < 2) {
    out.Put(0, countBits);
    out.Put(table.single, countBits);
    return;
  }
  const int n = TrimmedCount(table.lengths, count);
  out.Put(n, countBits);
  int i = 0;
  while (i < n) {
    const int k = table.lengths[i++];
    if (k <= 6) {
      out.Put(k, 3);
    } else {
      out.Put((1u << (k - 3)) - 2, k - 3);
    }
    if (i == skipAfter) {
      const int limit = std::min(6, n);
      while (i < limit && table.lengths[i] == 0) ++i;
      out.Put(i - skipAfter, 2);
    }
  }
}

void WriteCodeTable(CBitWriter& out, const CTable& codes) {
  if (codes.used < 2) {
    out.Put(0, kLengthCodeCountBits);
    out.Put(0, kLengthCodeCountBits);
    out.Put(0, kCodeCountBits);
    out.Put(codes.single, kCodeCountBits);
    return;
  }
  uint32_t freq[kLengthCodeCount] = {};
  VisitCodeLengthSymbols(codes.lengths, [&](int symbol, uint32_t, int) { ++freq[symbol]; });
  CTable lengthCode;
  lengthCode.Build(freq, kLengthCodeCount);
  WriteSmallTable(out, lengthCode, kLengthCodeCount, kLengthCodeCountBits, 3);
  out.Put(TrimmedCount(codes.lengths, kCodeCount), kCodeCountBits);
  VisitCodeLengthSymbols(codes.lengths, [&](int symbol, uint32_t extra, int extraBits) {
    lengthCode.Put(out, symbol);
    if (extraBits > 0) out.Put(extra, extraBits);
  });
}

}  // namespace

CLh5Block::CLh5Block(int maxSymbols)
    : m_nMaxSymbols(std::clamp(maxSymbols, 1, kLh5MaxBlockSymbols)),
      m_arrCodes(m_nMaxSymbols),
      m_arrOffsets(m_nMaxSymbols) {}

void CLh5Block::AddMatch(int length, int distance) {
  const int code = 256 + length - kLh5MinMatch;
  const auto offset = static_cast<uint16_t>(distance - 1);
  m_arrCodes[m_nCount++] = static_cast<uint16_t>(code);
  m_arrOffsets[m_nOffsets++] = offset;
  ++m_nCodeFreq[code];
  ++m_nPositionFreq[PositionSlot(offset)];
}

void CLh5Block::WriteTo(CBitWriter& out) {
  if (m_nCount == 0) return;
  CTable codes;
  codes.Build(m_nCodeFreq, kCodeCount);
  CTable positions;
  positions.Build(m_nPositionFreq, kPositionCount);

  out.Put(m_nCount, 16);
  WriteCodeTable(out, codes);
  WriteSmallTable(out, positions, kPositionCount, kPositionCountBits, -1);
  int offsetIndex = 0;
  for (int i = 0; i < m_nCount; ++i) {
    const int code = m_arrCodes[i];
    codes.Put(out, code);
    if (code < 256) continue;
    const uint32_t offset = m_arrOffsets[offsetIndex++];
    const int slot = PositionSlot(offset);
    positions.Put(out, slot);
    if (slot > 1) out.Put(offset - (1u << (slot - 1)), slot - 1);
  }
  Clear();
}

void CLh5Block::Clear() {
  m_nCount = 0;
  m_nOffsets = 0;
  std::memset(m_nCodeFreq, 0, sizeof m_nCodeFreq);
  std::memset(m_nPositionFreq, 0, sizeof m_nPositionFreq);
}

}  // namespace ostrivane::unlha
