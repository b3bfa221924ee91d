/*
 * Derives length-limited Huffman code lengths from symbol counts, numbers the codes, and prices a
 * message under given lengths. The three functions share no state: the lengths made by the first
 * are the input of the other two. Length 0 means that a symbol has no code.
 */
#include "Huffman.h"

#include <algorithm>
#include <vector>

void HuffmanLengths(const uint32_t* frequencies, int count, int maxLength, uint8_t* lengths) {
  std::fill(lengths, lengths + count, 0);
  std::vector<int> used;
  for (int i = 0; i < count; ++i)
    if (frequencies[i]) used.push_back(i);
  if (used.empty()) return;
  if (used.size() == 1) {
    lengths[used[0]] = 1;
    return;
  }
  std::stable_sort(used.begin(), used.end(), [&](int a, int b) { return frequencies[a] < frequencies[b]; });

  // Two-queue Huffman: leaves in order of weight, then internal nodes as made.
  size_t leaves = used.size();
  // The 2n - 1 tree nodes share one array: leaves first, then parents in the order made. Parent
  // weights never fall, so both queues stay sorted without a heap.
  std::vector<uint64_t> weight(2 * leaves);
  std::vector<int> parent(2 * leaves, -1);
  for (size_t i = 0; i < leaves; ++i) weight[i] = frequencies[used[i]];
  size_t nextLeaf = 0, nextNode = leaves, made = leaves;
  auto take = [&]() {
    if (nextLeaf < leaves && (nextNode >= made || weight[nextLeaf] <= weight[nextNode])) return nextLeaf++;
    return nextNode++;
  };
  while (made < 2 * leaves - 1) {
    size_t a = take(), b = take();
    weight[made] = weight[a] + weight[b];
    parent[a] = parent[b] = static_cast<int>(made);
    ++made;
  }
  std::vector<int> depth(made, 0);
  // A parent has a higher index than its children, so one walk down from the root meets it first.
  for (size_t i = made - 1; i-- > 0;) depth[i] = depth[parent[i]] + 1;

  // Limit the depth: clamp, then lengthen the deepest codes below the limit
  // (rarest first) until the Kraft sum fits.
  std::vector<int> length(leaves);
  for (size_t i = 0; i < leaves; ++i) length[i] = std::min(depth[i], maxLength);
  uint64_t capacity = uint64_t(1) << maxLength, kraft = 0;
  for (int l : length) kraft += uint64_t(1) << (maxLength - l);
  // With counts 1, 1, 2, 4 and maxLength 2, depths 3, 3, 2, 1 clamp to 2, 2, 2, 1. The sum is 5
  // against a capacity of 4, and lengthening the last code to 2 brings it to 4.
  while (kraft > capacity) {
    int best = -1;
    for (size_t i = 0; i < leaves; ++i)
      if (length[i] < maxLength && (best < 0 || length[i] > length[best])) best = static_cast<int>(i);
    kraft -= uint64_t(1) << (maxLength - length[best] - 1);
    ++length[best];
  }
  // Shorten the most frequent codes while the sum stays within the limit.
  for (size_t i = leaves; i-- > 0;) {
    while (length[i] > 1 && kraft + (uint64_t(1) << (maxLength - length[i])) <= capacity) {
      kraft += uint64_t(1) << (maxLength - length[i]);
      --length[i];
    }
  }
  for (size_t i = 0; i < leaves; ++i) lengths[used[i]] = static_cast<uint8_t>(length[i]);
}

void CanonicalCodes(const uint8_t* lengths, int count, uint32_t* codes) {
  uint32_t lengthCount[16] = {0};
  for (int i = 0; i < count; ++i) ++lengthCount[lengths[i] & 15];
  lengthCount[0] = 0;
  uint32_t next[16] = {0};
  uint32_t code = 0;
  // Lengths 2, 1, 3, 3 give first codes 0, 2 and 6, so the symbols get 10, 0, 110 and 111 in
  // binary.
  for (int bits = 1; bits < 16; ++bits) {
    code = (code + lengthCount[bits - 1]) << 1;
    next[bits] = code;
  }
  for (int i = 0; i < count; ++i) codes[i] = lengths[i] ? next[lengths[i]]++ : 0;
}

uint64_t CodedBits(const uint32_t* frequencies, const uint8_t* lengths, int count, uint32_t missingCost) {
  uint64_t bits = 0;
  for (int i = 0; i < count; ++i)
    if (frequencies[i]) bits += uint64_t(frequencies[i]) * (lengths[i] ? lengths[i] : missingCost);
  return bits;
}
