#pragma once
// Canonical Huffman codes limited to a maximum length, as RAR 2.0 reads them:
// codes assigned in order of (length, symbol), the most significant bit first.
#include <cstdint>

// Code lengths for `count` symbols from their frequencies: 0 for unused
// symbols, 1 for a lone used symbol, otherwise at most maxLength.
void HuffmanLengths(const uint32_t* frequencies, int count, int maxLength, uint8_t* lengths);

// The canonical code of every symbol with a length.
void CanonicalCodes(const uint8_t* lengths, int count, uint32_t* codes);

// The bits that the frequencies cost with these lengths (unused symbols
// with a frequency count as `missingCost` bits each).
uint64_t CodedBits(const uint32_t* frequencies, const uint8_t* lengths, int count, uint32_t missingCost = 64);
