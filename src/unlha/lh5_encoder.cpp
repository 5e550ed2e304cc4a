/*
 * Compresses a byte stream into LH5 blocks by searching hash chains for earlier copies, holding
 * each match back one byte in case a longer one starts at the next. Write gathers input in one
 * buffer, compresses when it is full and slides the rest down; Finish codes what remains and pads
 * the bits to a byte. Buffer, chains and block outlive a stream, so Reset must come between two
 * streams, after the finished bytes have been taken.
 */
#include "unlha/lh5_encoder.h"

#include <algorithm>
#include <cstring>

namespace ostrivane::unlha {
namespace {

constexpr int kHashBits = 15;
constexpr int kChainSize = 2 * kLh5WindowSize;  // a power of two of at least a window
constexpr int kCapacity = 1 << 18;
constexpr int kSlack = 8;  // match comparison reads whole words past the input
constexpr int32_t kNone = -(1 << 30);

inline uint32_t Hash3(const uint8_t* p) {
  const uint32_t v = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  return (v * 0x9E3779B1u) >> (32 - kHashBits);
}

inline int MatchLength(const uint8_t* a, const uint8_t* b, int limit) {
  int length = 0;
  while (length + 8 <= limit) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a + length, 8);
    std::memcpy(&y, b + length, 8);
    // On a little-endian machine the lowest set bit of the XOR lies in the first differing byte:
    // bit 17 gives 17 >> 3 = 2 more equal bytes.
    if (x != y) return length + (__builtin_ctzll(x ^ y) >> 3);
    length += 8;
  }
  while (length < limit && a[length] == b[length]) ++length;
  return length;
}

}  // namespace

CLh5Encoder::CLh5Encoder(const CLh5Tuning& tuning)
    : m_tuning(tuning),
      m_arrBuffer(kCapacity + kSlack),
      m_arrHead(size_t{1} << kHashBits, kNone),
      m_arrPrev(kChainSize, kNone),
      m_block(tuning.blockSymbols) {}

void CLh5Encoder::Reset() {
  m_bMatchAvailable = false;
  m_nMatchLength = kLh5MinMatch - 1;
  m_bits.Bytes().clear();
  // The tables keep the old positions: every candidate before the new start is out of
  // reach, which costs nothing, where clearing them for each small file would.
  m_nStart = m_nPos = m_nEnd;
}

int CLh5Encoder::Insert(int pos) {
  int32_t& head = m_arrHead[Hash3(&m_arrBuffer[pos])];
  const int candidate = head;
  head = pos;
  // Links this position to the previous one with its hash, so a chain runs from new to old.
  m_arrPrev[pos & (kChainSize - 1)] = candidate;
  return candidate;
}

void CLh5Encoder::Write(const uint8_t* data, size_t size) {
  while (size > 0) {
    const size_t n = std::min(size, static_cast<size_t>(kCapacity - m_nEnd));
    std::memcpy(&m_arrBuffer[m_nEnd], data, n);
    m_nEnd += static_cast<int>(n);
    data += n;
    size -= n;
    if (m_nEnd == kCapacity) {
      Compress(false);
      Slide();
    }
  }
}

void CLh5Encoder::Finish() {
  Compress(true);
  // The last byte is too near the end to hash, so it can only be waiting as a literal, never as a
  // match.
  if (m_bMatchAvailable) EmitLiteral(m_arrBuffer[m_nPos - 1]);
  m_bMatchAvailable = false;
  m_block.WriteTo(m_bits);
  m_bits.AlignToByte();
}

int CLh5Encoder::LongestMatch(int pos, int candidate, int previousLength, int& distance) const {
  const int available = std::min(kLh5MaxMatch, m_nEnd - pos);
  const int nice = std::min(m_tuning.niceLength, available);
  int best = previousLength;
  if (best >= nice) return best;
  int chain = previousLength >= m_tuning.goodLength ? m_tuning.maxChain >> 2 : m_tuning.maxChain;
  // Keeps matches within the window and the current stream; kNone and positions from before Reset
  // fall below it.
  const int lowest = std::max(pos - kLh5WindowSize, m_nStart);
  const uint8_t* scan = &m_arrBuffer[pos];
  while (candidate >= lowest) {
    const uint8_t* match = &m_arrBuffer[candidate];
    // A longer match must also agree at index best, so that byte is tested first; best < nice <=
    // available keeps it inside the input.
    if (match[best] == scan[best] && match[0] == scan[0] && match[1] == scan[1]) {
      const int length = MatchLength(scan, match, available);
      if (length > best) {
        best = length;
        distance = pos - candidate;
        if (length >= nice) break;
      }
    }
    if (--chain == 0) break;
    const int next = m_arrPrev[candidate & (kChainSize - 1)];
    if (next >= candidate) break;  // a slot reused by a newer position ends the chain
    candidate = next;
  }
  return best;
}

void CLh5Encoder::Compress(bool atEnd) {
  // Holds back 256 bytes until more input arrives, so the buffer's edge does not cut a match
  // short.
  const int limit = atEnd ? m_nEnd : m_nEnd - kLh5MaxMatch;
  const int lastHashable = m_nEnd - kLh5MinMatch;  // a position needs 3 bytes to hash
  while (m_nPos < limit) {
    const int pos = m_nPos;
    const int previousLength = m_nMatchLength;
    const int previousDistance = m_nMatchDistance;
    m_nMatchLength = kLh5MinMatch - 1;
    if (pos <= lastHashable) {
      const int candidate = Insert(pos);
      if (previousLength < m_tuning.lazyLength && candidate >= m_nStart) {
        int distance = 0;
        const int length = LongestMatch(pos, candidate, previousLength, distance);
        if (length > previousLength) {
          m_nMatchLength = length;
          m_nMatchDistance = distance;
          // Length 2 counts as no match, so a three-byte match too far back leaves this byte a
          // literal.
          if (length == kLh5MinMatch && distance > m_tuning.tooFar) m_nMatchLength = kLh5MinMatch - 1;
        }
      }
    }
    // The match held from pos - 1 wins a tie. With pos 100 and length 5 it covers 99 to 103: 100
    // is already in the chains, 101 to 103 are added, and coding resumes at 104.
    if (previousLength >= kLh5MinMatch && m_nMatchLength <= previousLength) {
      EmitMatch(previousLength, previousDistance);
      const int end = pos - 1 + previousLength;
      for (int p = pos + 1; p < end; ++p) {
        if (p <= lastHashable) Insert(p);
      }
      m_nPos = end;
      m_bMatchAvailable = false;
      m_nMatchLength = kLh5MinMatch - 1;
    } else {
      if (m_bMatchAvailable) EmitLiteral(m_arrBuffer[pos - 1]);
      m_bMatchAvailable = true;
      m_nPos = pos + 1;
    }
  }
}

void CLh5Encoder::EmitLiteral(uint8_t byte) {
  m_block.AddLiteral(byte);
  if (m_block.IsFull()) m_block.WriteTo(m_bits);
}

void CLh5Encoder::EmitMatch(int length, int distance) {
  m_block.AddMatch(length, distance);
  if (m_block.IsFull()) m_block.WriteTo(m_bits);
}

void CLh5Encoder::Slide() {
  // Keeps a window behind the byte that may still wait to be coded, and moves by a
  // multiple of the chain table's size so that positions keep their slots.
  const int keepFrom = std::max(m_nPos - 1 - kLh5WindowSize, 0);
  // With keepFrom 253695, delta is 245760, and a full buffer of 262144 bytes shrinks to 16384.
  const int delta = keepFrom & ~(kChainSize - 1);
  if (delta == 0) return;
  std::memmove(m_arrBuffer.data(), &m_arrBuffer[delta], m_nEnd - delta);
  m_nEnd -= delta;
  m_nPos -= delta;
  m_nStart = std::max(m_nStart - delta, 0);
  auto rebase = [delta](int32_t& v) { v = v >= delta ? v - delta : kNone; };
  std::for_each(m_arrHead.begin(), m_arrHead.end(), rebase);
  std::for_each(m_arrPrev.begin(), m_arrPrev.end(), rebase);
}

}  // namespace ostrivane::unlha
