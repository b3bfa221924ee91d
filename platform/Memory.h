#pragma once
// Advice to the operating system about large blocks of memory.
#include <cstddef>

// Asks for the block to be backed by large pages where the system offers
// them (Linux's transparent huge pages), for blocks of tens of megabytes
// that are filled once and read often, like decoded music: each first touch
// of a normal page costs a fault, and a 2 MB page takes the place of 512 of
// them. Only the whole large pages inside the block are advised; a block
// smaller than one, or a system without them, is left as it is.
void AdviseLargePages(void* data, size_t bytes);
