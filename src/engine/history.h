#pragma once
// The history listed by a repository tab, the search over all references, and the last commit's
// message.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <type_traits>
#include <utility>
#include <string>
#include <variant>
#include <vector>

#include "engine/commit.h"
#include "base/result.h"

namespace quorvane {

// Which revisions the history log starts from.
struct HistoryBranchFilter {
    struct AllBranches {
        bool operator==(const AllBranches&) const = default;
    };
    struct CurrentBranch {
        bool operator==(const CurrentBranch&) const = default;
    };
    struct Branch {
        std::string name;  // a local branch's short name
        bool operator==(const Branch&) const = default;
    };
    using Variant = std::variant<AllBranches, CurrentBranch, Branch>;
    Variant value;

    template <class T>
        requires std::is_constructible_v<Variant, T&&> &&
                 (!std::is_same_v<std::remove_cvref_t<T>, HistoryBranchFilter>)
    HistoryBranchFilter(T&& variant) : value(std::forward<T>(variant)) {}
    HistoryBranchFilter() : value(AllBranches{}) {}

    bool operator==(const HistoryBranchFilter&) const = default;
};

struct HistoryQuery {
    HistoryBranchFilter branch_filter;
    std::size_t max_count = 100;
    bool show_remote_branches = true;
    bool topo_order = false;

    bool operator==(const HistoryQuery&) const = default;
};

enum class SearchMode : std::uint8_t { Messages = 0, ChangedContent = 1, Authors = 2 };

// The arguments of the history log for a query, after the small queries that decide which
// revisions to name; none when the log is not to run (the current branch of a repository
// without commits).
std::optional<std::vector<std::string>> build_graph_log_args(const std::filesystem::path& folder,
                                                             const HistoryQuery& query);
// The query's list from its `skip`-th commit on (git still walks the ones skipped, but reads
// and prints none of them).
Result<std::vector<Commit>> load_graph_log(const std::filesystem::path& folder, const HistoryQuery& query,
                                           std::size_t skip = 0);

std::vector<std::string> build_search_args(const std::string& text, SearchMode mode);
// At most 500 commits over all references that match `text` as the mode selects.
Result<std::vector<Commit>> search_log(const std::filesystem::path& folder, const std::string& text, SearchMode mode);

// HEAD's full message without trailing white space; empty when git fails.
std::string read_last_commit_message(const std::filesystem::path& folder);

}  // namespace quorvane
