#pragma once
// What the frame benchmarks measure: heap allocations of the whole program (operator new is
// replaced once for the benchmark program) and the CPU time of the calling thread.
#include <cstddef>

namespace quorvane::bench {

std::size_t allocation_count();
double thread_cpu_ms();

}  // namespace quorvane::bench
