// quorvane-bench NAME [ARGS...]: runs one benchmark and prints its figures as `name: value` lines.
#include <cstdio>
#include <map>
#include <string>

#include "bench.h"

namespace quorvane::bench {

namespace {

struct Entry {
    const char* usage;
    BenchFunction function;
};

// Built on the first call, so the map exists for registrations that run during static
// initialisation, whichever file is initialised first.
std::map<std::string, Entry>& registry() {
    static std::map<std::string, Entry> entries;
    return entries;
}

}  // namespace

BenchRegistration::BenchRegistration(const char* name, const char* usage, BenchFunction function) {
    registry()[name] = Entry{usage, function};
}

}  // namespace quorvane::bench

int main(int argc, char** argv) {
    using quorvane::bench::registry;
    // A missing name gives end() as an unknown one does, so both print the usage and return 2.
    auto found = argc > 1 ? registry().find(argv[1]) : registry().end();
    if (found == registry().end()) {
        std::fprintf(stderr, "usage: quorvane-bench NAME [ARGS...]\n");
        for (const auto& [name, entry] : registry()) std::fprintf(stderr, "  %s %s\n", name.c_str(), entry.usage);
        return 2;
    }
    // A found entry means argc is at least 2, so with no further arguments this range is empty.
    return found->second.function(std::vector<std::string>(argv + 2, argv + argc));
}
