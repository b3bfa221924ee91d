#pragma once
// CRC-32 of ISO-HDLC / zlib (reflected polynomial 0xEDB88320, initial value
// and final complement 0xFFFFFFFF): table-driven, a byte per step, with
// carry-less multiplication for long runs where the processor has it.
#include <cstddef>
#include <cstdint>

struct Crc32Table {
  uint32_t entry[256];
  Crc32Table();
};

// Continues a CRC over more bytes: Crc32(b, Crc32(a)) is the CRC of a then b.
uint32_t Crc32(const Crc32Table& table, const void* data, size_t size, uint32_t crc = 0);
