/*
 * Counts each operator new in gNews and keeps gHeldBytes at the usable size of the blocks not yet
 * deleted; direct malloc calls are not counted.
 */
#include "bench/counted_new.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace Bench {

std::atomic<int64_t> gNews{0};
std::atomic<int64_t> gHeldBytes{0};

}  // namespace Bench

void* operator new(size_t n) {
  Bench::gNews.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like exhausted memory.
  if (void* p = std::malloc(n ? n : 1)) {  // NOLINT
    Bench::gHeldBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
  }
  throw std::bad_alloc();
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  // The size must be read before free.
  if (p) Bench::gHeldBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);  // NOLINT
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
#pragma GCC diagnostic pop
