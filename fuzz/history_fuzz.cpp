// git log records (the history listing and the file history) and the graph laid out over them.
#include <string>

#include "engine/commit.h"
#include "engine/graph.h"
#include "fuzz.h"

using namespace quorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::as_text(data, size);
    std::vector<Commit> commits = parse_commit_lines(std::string(text));
    for (const Commit& commit : commits)
        fuzz::require(commit.parents.size() == commit.parents.to_vector().size(), "parents counted as listed");
    (void)parse_decoration(text);
    std::size_t at = text.find('\n');
    if (at != std::string_view::npos) (void)parse_commit_record(text.substr(0, at));
    // Without a list for uncommitted changes there must be exactly one row per commit, and none at
    // all for input without commits.
    const auto rows = layout_graph(commits, std::nullopt);
    fuzz::require(rows.size() == commits.size(), "one graph row per commit");
    std::vector<std::string> uncommitted_parents;
    // With no commits this list stays empty but is still passed on, and an empty list is not
    // nullopt: the check below expects the extra row even then.
    if (!commits.empty()) uncommitted_parents.emplace_back(commits[0].id);
    const auto with_uncommitted = layout_graph(commits, uncommitted_parents);
    fuzz::require(with_uncommitted.size() == commits.size() + 1, "the uncommitted row comes first");
    return 0;
}
