/*
 * Turns git log output into Commit values whose text fields are views, and sets up the buffers
 * those views point into. A single record gets a copy of its line as storage; a listing is first
 * gathered into a compact buffer, which is then copied into one shared string with the views
 * shifted across. Both ways use split_record for the fields and parse_decoration for the reference
 * labels. A buffer must be in its final place before the views that callers receive are made.
 */
#include "engine/commit.h"

#include <cstring>
#include <unordered_set>

#include "engine/args.h"
#include "engine/runner.h"
#include "base/text.h"

namespace quorvane {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Has to match the %x1e between the placeholders of commit_record_format.
constexpr char field_separator = '\x1e';

// Splits one line into its eight fields; false unless there are exactly eight.
bool split_record(std::string_view line, std::string_view (&fields)[8]) {
    const char* p = line.data();
    const char* end = p + line.size();
    for (int i = 0; i < 7; ++i) {
        const char* sep = static_cast<const char*>(std::memchr(p, field_separator, static_cast<std::size_t>(end - p)));
        if (!sep) return false;
        fields[i] = std::string_view(p, static_cast<std::size_t>(sep - p));
        p = sep + 1;
    }
    // An eighth separator, for instance one inside the subject, makes the whole line fail instead
    // of cutting the subject short.
    if (std::memchr(p, field_separator, static_cast<std::size_t>(end - p))) return false;
    fields[7] = std::string_view(p, static_cast<std::size_t>(end - p));
    return true;
}

// The indexes follow the placeholder order of commit_record_format. No text is copied here, so the
// caller must set storage to the buffer that holds the fields.
void fill_commit(Commit& commit, std::string_view (&f)[8]) {
    commit.id = f[0];
    commit.short_id = f[1];
    commit.parents = CommitParents(f[2]);
    commit.date = f[3];
    commit.author = f[4];
    commit.email = f[5];
    commit.refs = parse_decoration(f[6]);
    commit.subject = f[7];
}

}  // namespace

void CommitParents::iterator::advance() {
    std::size_t i = 0;
    while (i < rest_.size() && is_space(rest_[i])) ++i;
    // Both views become null at the end, which makes the iterator equal to the default-built
    // end(), as iterators compare by data pointer and length.
    if (i == rest_.size()) {
        current_ = {};
        rest_ = {};
        return;
    }
    std::size_t j = i;
    while (j < rest_.size() && !is_space(rest_[j])) ++j;
    current_ = rest_.substr(i, j - i);
    rest_ = rest_.substr(j);
}

std::size_t CommitParents::size() const {
    std::size_t n = 0;
    for (auto it = begin(); it != end(); ++it) ++n;
    return n;
}

std::string_view CommitParents::operator[](std::size_t index) const {
    for (std::string_view id : *this) {
        if (index-- == 0) return id;
    }
    return {};
}

std::vector<std::string> CommitParents::to_vector() const {
    std::vector<std::string> ids;
    for (std::string_view id : *this) ids.emplace_back(id);
    return ids;
}

// Compares id by id, so differing white space between the ids does not matter.
bool CommitParents::operator==(const CommitParents& other) const {
    auto a = begin(), b = other.begin();
    for (; a != end() && b != other.end(); ++a, ++b) {
        if (*a != *b) return false;
    }
    return a == end() && b == other.end();
}

// For example, "(HEAD -> refs/heads/main, tag: refs/tags/v1.0)" gives HEAD as Head, main as
// LocalBranch and v1.0 as Tag. A reference under another prefix, such as refs/stash, gets no
// label.
std::vector<RefLabel> parse_decoration(std::string_view decoration) {
    std::vector<RefLabel> labels;
    std::string_view text = trim_whitespace(decoration);
    while (!text.empty() && text.front() == '(') text.remove_prefix(1);
    while (!text.empty() && text.back() == ')') text.remove_suffix(1);
    if (text.empty()) return labels;
    for (;;) {
        // A reference name cannot contain a space, so this pair only occurs between entries.
        std::size_t comma = text.find(", ");
        std::string_view piece = trim_whitespace(text.substr(0, comma));
        // This entry yields two labels: HEAD here, then the branch after the arrow through the
        // tests below.
        if (piece.starts_with("HEAD -> ")) {
            labels.push_back({piece.substr(0, 4), RefKind::Head});
            piece.remove_prefix(8);
        }
        if (piece.starts_with("tag: ")) piece.remove_prefix(5);
        if (piece == "HEAD") labels.push_back({piece, RefKind::Head});
        else if (piece.starts_with("refs/heads/")) labels.push_back({piece.substr(11), RefKind::LocalBranch});
        else if (piece.starts_with("refs/tags/")) labels.push_back({piece.substr(10), RefKind::Tag});
        else if (piece.starts_with("refs/remotes/")) labels.push_back({piece.substr(13), RefKind::RemoteBranch});
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 2);
    }
    return labels;
}

std::optional<Commit> parse_commit_record(std::string_view line) {
    // The copy comes before the split, so the views point into the buffer the commit keeps; moving
    // the shared pointer later leaves the string where it is.
    auto storage = std::make_shared<const std::string>(line);
    std::string_view fields[8];
    if (!split_record(*storage, fields)) return std::nullopt;
    Commit commit;
    fill_commit(commit, fields);
    commit.storage = std::move(storage);
    return commit;
}

namespace {

// The texts a listing's commits keep, written one after the other into a buffer of the listing's
// size; a name or address that repeats is written once and shared.
class CompactText {
public:
    // The capacity must cover everything that will be kept, as a reallocation would leave the
    // views handed out earlier, and those in shared_, dangling.
    explicit CompactText(std::size_t capacity) { text_.reserve(capacity); }

    std::string_view keep(std::string_view part) {
        const std::size_t at = text_.size();
        text_.append(part);  // never past the reserved size: no view moves
        return std::string_view(text_).substr(at, part.size());
    }
    // `last`: what this field shared before, most often the same again.
    std::string_view share(std::string_view part, std::string_view& last) {
        if (part == last) return last;
        last = share(part);
        return last;
    }
    // The set holds views into text_ and compares them by content, so a hit returns the stored
    // copy rather than the caller's part.
    std::string_view share(std::string_view part) {
        if (part.empty()) return {};
        auto found = shared_.find(part);
        if (found != shared_.end()) return *found;
        const std::string_view kept = keep(part);
        shared_.insert(kept);
        return kept;
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
    std::unordered_set<std::string_view> shared_;
};

// Keeps the offset: a view 40 bytes into from becomes one 40 bytes into to. An empty view may have
// a null pointer, for which the subtraction has no meaning.
std::string_view moved(std::string_view view, const char* from, const char* to) {
    if (view.empty()) return {};
    return std::string_view(to + (view.data() - from), view.size());
}

}  // namespace

std::vector<Commit> parse_commit_lines(std::string text) {
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    std::vector<Commit> commits;
    commits.reserve(lines + 1);
    // Only what the rows show is kept: the whole listing's text goes once the commits are read.
    CompactText compact(text.size());
    std::string_view last_author, last_email;
    for_each_line(text, [&](std::string_view line) {
        std::string_view fields[8];
        if (!split_record(line, fields)) return;
        Commit& commit = commits.emplace_back();
        commit.id = compact.keep(fields[0]);
        // A short id that begins the full one is viewed inside the kept id and takes no room of
        // its own.
        commit.short_id = fields[0].starts_with(fields[1]) ? commit.id.substr(0, fields[1].size()) : compact.keep(fields[1]);
        commit.parents = CommitParents(compact.keep(fields[2]));
        commit.date = compact.keep(fields[3]);
        commit.author = compact.share(fields[4], last_author);
        commit.email = compact.share(fields[5], last_email);
        commit.refs = parse_decoration(fields[6]);
        // Until this replaces them, the names still point into the listing's text.
        for (RefLabel& label : commit.refs) label.name = compact.share(label.name);
        commit.subject = compact.keep(fields[7]);
    });
    // Lines that were no records leave unused slots. With 100 commits the limit is 100 + 12 + 4 =
    // 116, so room for 101 stays as it is, while room for 201 leads to a shrink.
    if (commits.capacity() > commits.size() + commits.size() / 8 + 4) commits.shrink_to_fit();
    text = std::string();

    // Into a buffer of the kept size, the views moved along.
    auto storage = std::make_shared<const std::string>(compact.text());
    const char* from = compact.text().data();
    const char* to = storage->data();
    for (Commit& commit : commits) {
        commit.id = moved(commit.id, from, to);
        commit.short_id = moved(commit.short_id, from, to);
        commit.parents = CommitParents(moved(commit.parents.text(), from, to));
        commit.date = moved(commit.date, from, to);
        commit.author = moved(commit.author, from, to);
        commit.email = moved(commit.email, from, to);
        for (RefLabel& label : commit.refs) label.name = moved(label.name, from, to);
        commit.subject = moved(commit.subject, from, to);
        commit.storage = storage;
    }
    return commits;
}

// Collects all texts in one string and notes the offset and length of each, because views taken
// while the string grows could dangle. The views are made once the string sits in its shared
// place.
Commit make_commit(std::string_view id, std::string_view short_id, const std::vector<std::string>& parents,
                   std::string_view date, std::string_view author, std::string_view email,
                   const std::vector<std::pair<std::string, RefKind>>& refs, std::string_view subject) {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    auto add = [&](std::string_view part) {
        spans.emplace_back(text.size(), part.size());
        text += part;
    };
    add(id);
    add(short_id);
    std::string joined;
    for (const auto& p : parents) joined += (joined.empty() ? "" : " ") + p;
    add(joined);
    add(date);
    add(author);
    add(email);
    add(subject);
    // The references come last, so that span 7 + i belongs to refs[i].
    for (const auto& r : refs) add(r.first);
    auto storage = std::make_shared<const std::string>(std::move(text));
    auto view = [&](std::size_t i) { return std::string_view(*storage).substr(spans[i].first, spans[i].second); };
    Commit commit;
    commit.id = view(0);
    commit.short_id = view(1);
    commit.parents = CommitParents(view(2));
    commit.date = view(3);
    commit.author = view(4);
    commit.email = view(5);
    commit.subject = view(6);
    for (std::size_t i = 0; i < refs.size(); ++i) commit.refs.push_back({view(7 + i), refs[i].second});
    // Has to follow the last use of view, which reads through this local pointer.
    commit.storage = std::move(storage);
    return commit;
}

GitIdentity read_git_identity(const std::filesystem::path& folder) {
    GitIdentity identity;
    identity.user_name = read_git_config(folder, "user.name");
    identity.user_email = read_git_config(folder, "user.email");
    return identity;
}

std::vector<std::string> recent_subjects_of(std::string_view log_output) {
    std::vector<std::string> subjects;
    if (trim_whitespace(log_output).empty()) return subjects;
    for (auto line : split_lines(log_output)) subjects.emplace_back(line);
    return subjects;
}

std::vector<std::string> read_recent_subjects(const std::filesystem::path& folder, std::size_t count) {
    auto log = run_git_capture(folder, build_recent_subjects_args(count));
    return log ? recent_subjects_of(log.value()) : std::vector<std::string>{};
}

}  // namespace quorvane
