#pragma once
// The native allocations of a benchmark program and the bytes they hold, so
// a run can show that a frame makes none or that a soak stays flat. A program
// that reads them links counted_new.cpp, which replaces the global operator
// new and delete.

#include <atomic>
#include <cstdint>

namespace Bench {

extern std::atomic<int64_t> gNews;
extern std::atomic<int64_t> gHeldBytes;

}  // namespace Bench
