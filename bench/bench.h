#pragma once
// The benchmarks of quorvane-bench: each registers itself by name and prints `name: value` lines.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/commit.h"

namespace quorvane::bench {

// Runs one benchmark with the arguments after its name; returns the exit code.
using BenchFunction = int (*)(const std::vector<std::string>& args);

struct BenchRegistration {
    BenchRegistration(const char* name, const char* usage, BenchFunction function);
};

// Newest first, like the history: a main line with 50 long-lived topic branches that are merged
// into it again and again. With label_every, every such commit carries a branch, a remote branch
// and a tag, and every subject is a sentence long.
std::vector<Commit> synthetic_history(std::size_t count, std::size_t label_every = 0);

// The middle value; of an even count, the mean of the two middle ones.
double median(std::vector<double> values);

}  // namespace quorvane::bench
