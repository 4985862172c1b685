#pragma once
// The benchmarks of quorvane-bench: each registers itself by name and prints `name: value` lines.
#include <string>
#include <vector>

namespace quorvane::bench {

// Runs one benchmark with the arguments after its name; returns the exit code.
using BenchFunction = int (*)(const std::vector<std::string>& args);

struct BenchRegistration {
    BenchRegistration(const char* name, const char* usage, BenchFunction function);
};

}  // namespace quorvane::bench
