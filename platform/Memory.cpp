#include "platform/Memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace {
constexpr uintptr_t kLargePage = 2 * 1024 * 1024;
}

void AdviseLargePages(void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
  uintptr_t begin = reinterpret_cast<uintptr_t>(data);
  uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
  uintptr_t last = (begin + bytes) & ~(kLargePage - 1);
  if (!data || last <= first) return;
  // Only advice: where the system refuses it, pages stay as they were.
  madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}
