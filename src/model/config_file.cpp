#include "model/config_file.h"

#include <algorithm>
#include <system_error>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "base/paths.h"
#include "model/bookmarks.h"
#include "model/config_json.h"
#include "platform/files.h"
#include "platform/known_folders.h"

namespace quorvane {

namespace fs = std::filesystem;

std::optional<fs::path> config_file_path() {
    if (auto folder = platform::environment_path("QUORVANE_CONFIG_DIR")) return *folder / "config.json";
    if (auto folder = platform::user_config_folder()) return *folder / "Quorvane" / "config.json";
    return std::nullopt;
}

namespace {

FileStamp stamp_of(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::status(file, ec))) return {};
    FileStamp stamp;
    stamp.exists = true;
    stamp.size = fs::file_size(file, ec);
    stamp.modified = fs::last_write_time(file, ec);
    return stamp;
}

bool is_regular(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(fs::status(file, ec));
}

// Whether `bytes` (none: the file could not be read) are those of a file that needs a copy
// before it is replaced: there, not empty, and not readable as a configuration.
bool needs_copy(const fs::path& file, const std::optional<std::string>& bytes) {
    if (!is_regular(file)) return false;  // missing; a folder fails the rename anyway
    return !bytes || (!bytes->empty() && !parse_config(*bytes));
}

// Keeps the file beside itself under a name not yet taken, so that one typo in a hand-edited
// file costs no bookmark. A hard link when the folder allows one, else a copy of the bytes.
Result<fs::path> keep_copy(const fs::path& file, const std::optional<std::string>& bytes) {
    auto failed = [](const std::string& why) -> Result<fs::path> {
        return make_error("não foi possível guardar uma cópia do config.json ilegível: " + why);
    };
    std::error_code ec;
    for (int n = 0; n < 1000; ++n) {
        fs::path copy = file;
        copy += n == 0 ? std::string(".bak") : fmt::format(".bak.{}", n);
        if (fs::exists(fs::symlink_status(copy, ec))) continue;
        fs::create_hard_link(file, copy, ec);
        if (!ec) return copy;
        if (ec == std::errc::file_exists) continue;
        if (!bytes) return failed(platform::os_error_text(ec));
        auto written = platform::write_file_synced(copy, *bytes, platform::WriteMode::CreateNew);
        if (!written) return failed(written.error());
        return copy;
    }
    return failed(platform::os_error_text(std::make_error_code(std::errc::file_exists)));
}

// Where a write of `file` lands: the final target of a chain of symbolic links.
fs::path write_target(fs::path file) {
    for (int depth = 0; depth < 40; ++depth) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(file, ec))) return file;
        const fs::path link = fs::read_symlink(file, ec);
        if (ec) return file;
        file = link.is_absolute() ? link : file.parent_path() / link;
    }
    return file;
}

ConfigLists lists_of(Config config) {
    return ConfigLists{std::move(config.bookmarks), std::move(config.folders), std::move(config.accounts)};
}

std::optional<std::string> read_bytes(const fs::path& file) {
    auto bytes = platform::read_file(file);
    if (!bytes) return std::nullopt;
    return std::move(bytes).value();
}

// The items of a list by a key that any two of the same identity share, to be told apart by
// their identity: a long list is merged without comparing each item with every other.
template <class T, class Key, class Same>
class ListIndex {
public:
    ListIndex(const std::vector<T>& list, Key key, Same same) : list_(list), key_(key), same_(same) {
        at_.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) at_.emplace(key_(list[i]), i);
    }
    // The first item of the list of the same identity as `item`; list.size() when none is.
    std::size_t find(const T& item) const {
        std::size_t first = list_.size();
        const auto [begin, end] = at_.equal_range(key_(item));
        for (auto it = begin; it != end; ++it)
            if (it->second < first && same_(item, list_[it->second])) first = it->second;
        return first;
    }
    // After the list grew by one item at its end.
    void added() { at_.emplace(key_(list_.back()), list_.size() - 1); }

private:
    const std::vector<T>& list_;
    Key key_;
    Same same_;
    std::unordered_multimap<std::invoke_result_t<Key, const T&>, std::size_t> at_;
};

// The three-way merge of one list: `theirs` without what mine removed since `base`, with what
// mine added or changed put in (in place of theirs of the same identity, else at the end). `key`
// is the same for any two items of the same identity.
template <class T, class Key, class Same>
std::vector<T> merge_list(const std::vector<T>& base, const std::vector<T>& mine, const std::vector<T>& theirs,
                          Key key, Same same) {
    const ListIndex in_mine(mine, key, same), in_base(base, key, same);
    std::vector<T> removed;
    for (const T& was : base)
        if (in_mine.find(was) == mine.size()) removed.push_back(was);
    const ListIndex in_removed(removed, key, same);
    std::vector<T> out = theirs;
    std::erase_if(out, [&](const T& item) { return in_removed.find(item) != removed.size(); });
    ListIndex in_out(out, key, same);
    for (const T& item : mine) {
        if (const std::size_t was = in_base.find(item); was != base.size() && base[was] == item) continue;
        if (const std::size_t at = in_out.find(item); at != out.size()) {
            out[at] = item;
        } else {
            out.push_back(item);
            in_out.added();
        }
    }
    return out;
}

}  // namespace

const ConfigLists& ConfigOrigin::lists() const {
    std::lock_guard lock(lists_mutex_);
    if (!lists_) {
        // As reading gave them: the defaults' for a missing or unreadable file, the legacy users moved.
        Config read = default_config();
        if (bytes) {
            if (auto parsed = parse_config(*bytes)) {
                read = std::move(parsed).value();
                migrate_legacy_github_users(read);
            }
        }
        lists_ = lists_of(std::move(read));
    }
    return *lists_;
}

void merge_config_lists(const ConfigOrigin& origin, const Config& theirs, Config& mine) {
    const ConfigLists& base = origin.lists();
    auto bookmarks = merge_list(
        base.bookmarks, mine.bookmarks, theirs.bookmarks,
        [](const Bookmark& b) { return path_identity_text(b.path.native()); },
        [](const Bookmark& a, const Bookmark& b) { return paths_equal(a.path.native(), b.path.native()); });
    auto folders = merge_list(
        base.folders, mine.folders, theirs.folders, [](const std::string& f) { return f; }, std::equal_to<std::string>());
    auto accounts = merge_list(
        base.accounts, mine.accounts, theirs.accounts, [](const Account& a) { return format_account_key(a); },
        [](const Account& a, const Account& b) { return format_account_key(a) == format_account_key(b); });
    for (Bookmark& bookmark : bookmarks)
        if (!bookmark.folder.empty() && std::find(folders.begin(), folders.end(), bookmark.folder) == folders.end())
            bookmark.folder.clear();
    if (bookmarks == mine.bookmarks && folders == mine.folders && accounts == mine.accounts) return;
    mine.bookmarks = std::move(bookmarks);
    mine.folders = std::move(folders);
    mine.accounts = std::move(accounts);
    sort_bookmarks_by_name(mine);
    mark_lists_edited(mine);
}

Config load_config_file(const fs::path& file) {
    const FileStamp stamp = stamp_of(file);
    auto bytes = platform::read_file(file);
    Config config = default_config();
    std::optional<std::string> unreadable;
    if (bytes) {
        auto parsed = parse_config(*bytes);
        if (parsed) {
            config = std::move(parsed).value();
            migrate_legacy_github_users(config);
        } else if (!bytes->empty()) {
            unreadable = parsed.error();
        }
    } else if (is_regular(file)) {
        unreadable = bytes.error();
    }
    auto origin = std::make_shared<ConfigOrigin>();
    origin->file = file;
    origin->stamp = stamp;
    if (bytes) origin->bytes = std::move(bytes).value();
    if (unreadable) {
        origin->unreadable = std::move(unreadable);
        auto copy = keep_copy(file, origin->bytes);
        if (copy) origin->copy = std::move(copy).value();
        else origin->copy_error = copy.error();
    }
    config.origin.value = std::move(origin);
    return config;
}

Config load_config() {
    auto file = config_file_path();
    return file ? load_config_file(*file) : default_config();
}

std::optional<std::string> unreadable_config_message(const Config& config) {
    const ConfigOrigin* origin = config.origin.value.get();
    if (!origin || !origin->unreadable) return std::nullopt;
    std::string text = fmt::format("Não foi possível ler o arquivo de configuração {} ({}). As preferências padrão "
                                   "estão em uso.",
                                   origin->file.string(), *origin->unreadable);
    if (origin->copy)
        text += fmt::format(" Uma cópia do arquivo foi guardada em {}.", origin->copy->string());
    else
        text += fmt::format(" Não foi possível guardar uma cópia dele ({}); as preferências não serão salvas por cima "
                            "dele.",
                            origin->copy_error);
    return text;
}

Result<Config> save_config_file(const Config& config, const fs::path& file) {
    const fs::path target = write_target(file);
    const ConfigOrigin* origin = config.origin.value.get();
    if (origin && origin->file != file) origin = nullptr;  // read from another file: nothing to merge
    const FileStamp stamp = stamp_of(target);
    const std::optional<std::string> bytes = read_bytes(target);
    // Whether the file holds the bytes this record was read from or written as.
    const bool as_read = origin && bytes == origin->bytes;
    Config out = config;
    if (origin && bytes && !as_read) {
        // Another instance wrote since this record was read: its list edits stay.
        if (auto theirs = parse_config(*bytes)) {
            migrate_legacy_github_users(*theirs);
            merge_config_lists(*origin, *theirs, out);
        }
    }

    fs::path folder = target.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) return make_error(platform::os_error_text(ec));
    }
    auto text = format_config(out);
    if (!text) return make_error(text.error());
    fs::path temporary = target;
    temporary.replace_extension("tmp");
    if (auto written = platform::write_file_synced(temporary, *text); !written) {
        // A full disk leaves no half-written file behind.
        std::error_code ec;
        if (fs::is_regular_file(fs::symlink_status(temporary, ec))) fs::remove(temporary, ec);
        return make_error(written.error());
    }
    // The copy made when this record was read is enough while the file stays as it was then.
    const bool copied = as_read && origin->copy && stamp == origin->stamp;
    // Those bytes need no second reading to be known good.
    const bool readable = as_read && bytes && !origin->unreadable;
    if (!copied && !readable && needs_copy(target, bytes)) {
        if (auto kept = keep_copy(target, bytes); !kept) return make_error(kept.error());
    }
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) return make_error(platform::os_error_text(ec));
    platform::sync_folder(folder);

    auto written = std::make_shared<ConfigOrigin>();
    written->file = file;
    written->set_lists(ConfigLists{out.bookmarks, out.folders, out.accounts});
    written->stamp = stamp_of(target);
    written->bytes = std::move(text).value();
    out.origin.value = std::move(written);
    return out;
}

Result<Config> save_config(const Config& config) {
    auto file = config_file_path();
    if (!file) return make_error("pasta de configuração não encontrada");
    return save_config_file(config, *file);
}

std::optional<fs::path> existing_file(fs::path path) {
    std::error_code ec;
    auto status = fs::status(path, ec);
    if (ec || !fs::exists(status) || fs::is_directory(status)) return std::nullopt;
    return path;
}

}  // namespace quorvane
