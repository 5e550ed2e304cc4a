#include "unlha/huffman.h"

#include <algorithm>
#include <vector>

namespace ostrivane::unlha {
namespace {

constexpr int kMaxDepth = 64;

struct CLeaf {
  uint32_t freq;
  int symbol;
};

// Depth of every leaf of a Huffman tree over leaves sorted by rising frequency, built
// with two queues (leaves, then merged nodes, both in rising order). Returns the number
// of leaves at each depth.
std::vector<int> CountLeavesPerDepth(const std::vector<CLeaf>& leaves) {
  const size_t n = leaves.size();
  std::vector<uint64_t> weight(2 * n - 1);
  std::vector<size_t> parent(2 * n - 1, 0);
  for (size_t i = 0; i < n; ++i) weight[i] = leaves[i].freq;
  size_t nextLeaf = 0;
  size_t nextNode = n;
  auto takeSmallest = [&](size_t made) {
    if (nextLeaf < n && (nextNode >= made || weight[nextLeaf] <= weight[nextNode])) return nextLeaf++;
    return nextNode++;
  };
  for (size_t made = n; made < 2 * n - 1; ++made) {
    const size_t a = takeSmallest(made);
    const size_t b = takeSmallest(made);
    weight[made] = weight[a] + weight[b];
    parent[a] = parent[b] = made;
  }
  std::vector<int> depth(2 * n - 1, 0);
  std::vector<int> perDepth(kMaxDepth + 1, 0);
  for (size_t i = 2 * n - 1; i-- > 0;) {
    if (i != 2 * n - 2) depth[i] = depth[parent[i]] + 1;
    if (i < n) ++perDepth[std::min(depth[i], kMaxDepth)];
  }
  return perDepth;
}

// Moves leaves deeper than maxLength up while the code stays complete: two leaves at
// the deepest level become one a level up, and a shallower leaf splits into two.
void LimitDepth(std::vector<int>& perDepth, int maxLength) {
  for (int depth = kMaxDepth; depth > maxLength; --depth) {
    while (perDepth[depth] > 0) {
      int shallower = depth - 2;
      while (perDepth[shallower] == 0) --shallower;
      perDepth[depth] -= 2;
      perDepth[depth - 1] += 1;
      perDepth[shallower + 1] += 2;
      perDepth[shallower] -= 1;
    }
  }
}

}  // namespace

int BuildCodeLengths(const uint32_t* freq, int count, int maxLength, uint8_t* lengths) {
  std::vector<CLeaf> leaves;
  for (int s = 0; s < count; ++s) {
    lengths[s] = 0;
    if (freq[s] > 0) leaves.push_back({freq[s], s});
  }
  if (leaves.size() < 2) return static_cast<int>(leaves.size());
  std::stable_sort(leaves.begin(), leaves.end(), [](const CLeaf& a, const CLeaf& b) { return a.freq < b.freq; });
  std::vector<int> perDepth = CountLeavesPerDepth(leaves);
  LimitDepth(perDepth, maxLength);
  // The most frequent symbols take the shortest codes.
  size_t next = leaves.size();
  for (int depth = 1; depth <= maxLength; ++depth) {
    for (int k = 0; k < perDepth[depth]; ++k) lengths[leaves[--next].symbol] = static_cast<uint8_t>(depth);
  }
  return static_cast<int>(leaves.size());
}

void BuildCanonicalCodes(const uint8_t* lengths, int count, uint16_t* codes) {
  int perLength[18] = {};
  for (int s = 0; s < count; ++s) ++perLength[lengths[s]];
  perLength[0] = 0;
  uint32_t next[18] = {};
  uint32_t code = 0;
  for (int length = 1; length <= 17; ++length) {
    code = (code + perLength[length - 1]) << 1;
    next[length] = code;
  }
  for (int s = 0; s < count; ++s) codes[s] = lengths[s] ? static_cast<uint16_t>(next[lengths[s]]++) : 0;
}

}  // namespace ostrivane::unlha
