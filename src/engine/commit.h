#pragma once
// Commits as git log lists them, one record line per commit, and the identity of a repository.
//
// The text fields of a Commit are views into `storage`, one buffer shared by every commit read
// from the same git output: it holds only the fields the commits show, each author, address and
// reference name once however often it repeats. A copied Commit keeps the buffer alive; to keep a
// field beyond the commit, copy it into a std::string.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// "--format=" argument of every listing command that is parsed into commits.
inline constexpr std::string_view commit_record_format = "--format=%H%x1e%h%x1e%P%x1e%ci%x1e%an%x1e%ae%x1e%d%x1e%s";

enum class RefKind : std::uint8_t { Head = 0, LocalBranch = 1, RemoteBranch = 2, Tag = 3 };

struct RefLabel {
    std::string_view name;  // short name: "main", "origin/main", "v1.0" or "HEAD"
    RefKind kind = RefKind::Head;

    bool operator==(const RefLabel& other) const { return name == other.name && kind == other.kind; }
};

// The parent ids of a commit as git printed them (separated by white space), read as a list.
class CommitParents {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string_view*;
        using reference = std::string_view;

        iterator() = default;
        iterator(std::string_view rest) : rest_(rest) { advance(); }
        std::string_view operator*() const { return current_; }
        iterator& operator++() {
            advance();
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            advance();
            return old;
        }
        bool operator==(const iterator& other) const {
            return current_.data() == other.current_.data() && current_.size() == other.current_.size();
        }

    private:
        void advance();
        std::string_view rest_;
        std::string_view current_;
    };

    CommitParents() = default;
    explicit CommitParents(std::string_view text) : text_(text) {}

    iterator begin() const { return iterator(text_); }
    iterator end() const { return iterator(); }
    std::size_t size() const;
    bool empty() const { return begin() == end(); }
    std::string_view operator[](std::size_t index) const;  // empty past the end
    std::string_view front() const { return *begin(); }
    std::vector<std::string> to_vector() const;
    std::string_view text() const { return text_; }

    bool operator==(const CommitParents& other) const;

private:
    std::string_view text_;
};

struct Commit {
    std::string_view id;        // %H
    std::string_view short_id;  // %h
    CommitParents parents;      // %P, in git's order; empty for a root commit
    std::string_view date;      // %ci as printed, e.g. "2024-05-17 14:03:11 -0300"
    std::string_view author;    // %an
    std::string_view email;     // %ae
    std::vector<RefLabel> refs; // %d, references only, in git's order
    std::string_view subject;   // %s
    std::shared_ptr<const std::string> storage;  // the text the views above point into
};

struct GitIdentity {
    std::string user_name;
    std::string user_email;

    bool operator==(const GitIdentity&) const = default;
};

// One record line (without its line break); none unless it has exactly eight fields.
std::optional<Commit> parse_commit_record(std::string_view line);

// Every record line of a listing's output, in order; other lines are skipped. The commits share
// one storage with their fields, the rest of `text` is let go.
std::vector<Commit> parse_commit_lines(std::string text);

// The labels of a "%d" decoration written with --decorate=full; the names are views into it.
std::vector<RefLabel> parse_decoration(std::string_view decoration);

// A commit that owns copies of the given texts (for records made in code rather than parsed).
Commit make_commit(std::string_view id, std::string_view short_id, const std::vector<std::string>& parents,
                   std::string_view date, std::string_view author, std::string_view email,
                   const std::vector<std::pair<std::string, RefKind>>& refs, std::string_view subject);

GitIdentity read_git_identity(const std::filesystem::path& folder);

// The lines of `git log --format=%s`; none for output that is only blank.
std::vector<std::string> recent_subjects_of(std::string_view log_output);
// The subjects of the last `count` commits, newest first; none when git fails.
std::vector<std::string> read_recent_subjects(const std::filesystem::path& folder, std::size_t count);

}  // namespace quorvane
