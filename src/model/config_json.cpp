#include "model/config_json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/paths.h"
#include "model/json_document.h"

namespace quorvane {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// ---------------------------------------------------------------------------------------------
// Reading


constexpr std::size_t kMaxDepth = 32;

// Why the file cannot be used; thrown inside the reader only.
struct Unreadable {
    std::string why;
};

[[noreturn]] void unreadable(std::string why) { throw Unreadable{std::move(why)}; }

bool read_bool(const JsonValue& value, std::string_view what) {
    if (!value.is_bool()) unreadable(fmt::format("{}: expected true or false", what));
    return value.boolean();
}

template <class T>
T read_unsigned(const JsonValue& value, std::string_view what) {
    const std::string_view text = value.number();
    if (text == "-0") return 0;
    std::uint64_t number = 0;
    if (!value.is_number() || text.find_first_of("-.eE") != std::string_view::npos)
        unreadable(fmt::format("{}: expected a non-negative integer", what));
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number > std::numeric_limits<T>::max())
        unreadable(fmt::format("{}: integer out of range", what));
    return static_cast<T>(number);
}

float read_float(const JsonValue& value, std::string_view what) {
    if (!value.is_number()) unreadable(fmt::format("{}: expected a number", what));
    const std::string_view text = value.number();
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Out of range is an overflow to infinity, or an underflow that rounds to zero or a tiny value.
    if (error == std::errc::result_out_of_range) number = std::strtod(std::string(text).c_str(), nullptr);
    else if (error != std::errc() || end != text.data() + text.size()) unreadable(fmt::format("{}: expected a number", what));
    // The nearest float decides: the shortest text of FLT_MAX reads as a double just above it.
    const float nearest = static_cast<float>(number);
    if (!std::isfinite(number) || !std::isfinite(nearest)) unreadable(fmt::format("{}: number out of range", what));
    return nearest;
}

std::string read_string(const JsonValue& value, std::string_view what) {
    if (!value.is_string()) unreadable(fmt::format("{}: expected a string", what));
    return std::string(value.string());
}

fs::path read_path(const JsonValue& value, std::string_view what) {
    if (!value.is_string()) unreadable(fmt::format("{}: expected a string", what));
    return path_from_utf8(value.string());
}

const JsonValue& read_array(const JsonValue& value, std::string_view what) {
    if (!value.is_array()) unreadable(fmt::format("{}: expected a list", what));
    return value;
}

std::vector<std::string> read_strings(const JsonValue& value, std::string_view what) {
    std::vector<std::string> out;
    out.reserve(read_array(value, what).size());
    for (const auto item : value) out.push_back(read_string(item.value, what));
    return out;
}

std::vector<fs::path> read_paths(const JsonValue& value, std::string_view what) {
    std::vector<fs::path> out;
    out.reserve(read_array(value, what).size());
    for (const auto item : value) out.push_back(read_path(item.value, what));
    return out;
}

// The one member named `name` of an object; a key written twice makes the file unreadable.
std::optional<JsonValue> member(const JsonValue& object, std::string_view name, std::string_view what) {
    bool repeated = false;
    auto found = object.find(name, repeated);
    if (repeated) unreadable(fmt::format("{}: duplicate key {}", what, name));
    return found;
}

// The members of a record object by name in one pass: known ones at most once each, others
// skipped.
template <std::size_t N>
std::array<std::optional<JsonValue>, N> record_members(const JsonValue& object, const std::array<std::string_view, N>& names,
                                                       std::string_view what) {
    std::array<std::optional<JsonValue>, N> found;
    for (const auto item : object) {
        const std::string_view key = item.key.string();
        for (std::size_t i = 0; i < N; ++i) {
            if (key != names[i]) continue;
            if (found[i]) unreadable(fmt::format("{}: duplicate key {}", what, key));
            found[i] = item.value;
            break;
        }
    }
    return found;
}

// The elements of an array of a known length range.
std::vector<JsonValue> elements(const JsonValue& array) {
    std::vector<JsonValue> items;
    items.reserve(array.size());
    for (const auto item : array) items.push_back(item.value);
    return items;
}

Bookmark read_bookmark(const JsonValue& value) {
    Bookmark bookmark;
    if (value.is_array()) {
        if (value.size() < 2 || value.size() > 3) unreadable("bookmark: expected [name, path] or [name, path, folder]");
        const auto items = elements(value);
        bookmark.name = read_string(items[0], "bookmark name");
        bookmark.path = read_path(items[1], "bookmark path");
        if (items.size() == 3) bookmark.folder = read_string(items[2], "bookmark folder");
        return bookmark;
    }
    if (!value.is_object()) unreadable("bookmark: expected an object");
    static constexpr std::array<std::string_view, 3> names = {"name", "path", "folder"};
    const auto [name, path, folder] = record_members(value, names, "bookmark");
    if (!name || !path) unreadable("bookmark: name and path are required");
    bookmark.name = read_string(*name, "bookmark name");
    bookmark.path = read_path(*path, "bookmark path");
    if (folder) bookmark.folder = read_string(*folder, "bookmark folder");
    return bookmark;
}

// A name as a string, or as an object with the name as its only key and null as its value.
template <class Kind>
Kind read_kind(const JsonValue& value, std::optional<Kind> (*parse)(std::string_view), std::string_view what) {
    std::string_view name;
    if (value.is_string()) {
        name = value.string();
    } else if (value.is_object() && value.size() == 1 && (*value.begin()).value.is_null()) {
        name = (*value.begin()).key.string();
    } else {
        unreadable(fmt::format("{}: expected a name", what));
    }
    auto kind = parse(name);
    if (!kind) unreadable(fmt::format("{}: unknown name {}", what, name));
    return *kind;
}

Account read_account(const JsonValue& value) {
    Account account;
    if (value.is_array()) {
        if (value.size() != 5) unreadable("account: expected [service, url, ssh, auth, username]");
        const auto items = elements(value);
        account.service = read_kind(items[0], parse_service_kind, "account service");
        account.url = read_string(items[1], "account url");
        account.ssh = read_bool(items[2], "account ssh");
        account.auth = read_kind(items[3], parse_auth_kind, "account auth");
        account.username = read_string(items[4], "account username");
        return account;
    }
    if (!value.is_object()) unreadable("account: expected an object");
    static constexpr std::array<std::string_view, 5> names = {"service", "url", "ssh", "auth", "username"};
    const auto [service, url, ssh, auth, username] = record_members(value, names, "account");
    if (!service || !url || !auth || !username) unreadable("account: service, url, auth and username are required");
    account.service = read_kind(*service, parse_service_kind, "account service");
    account.url = read_string(*url, "account url");
    if (ssh) account.ssh = read_bool(*ssh, "account ssh");
    account.auth = read_kind(*auth, parse_auth_kind, "account auth");
    account.username = read_string(*username, "account username");
    return account;
}

// One key of Config: its name and how its value is read.
struct KeyReader {
    std::string_view name;
    std::function<void(Config&, const JsonValue&)> read;
};

template <class T>
KeyReader list_key(std::string_view name, std::vector<T> Config::*field, T (*read_item)(const JsonValue&)) {
    return {name, [name, field, read_item](Config& c, const JsonValue& v) {
                std::vector<T> items;
                items.reserve(read_array(v, name).size());
                for (const auto item : v) items.push_back(read_item(item.value));
                c.*field = std::move(items);
            }};
}

KeyReader bool_key(std::string_view name, bool Config::*field) {
    return {name, [name, field](Config& c, const JsonValue& v) { c.*field = read_bool(v, name); }};
}

template <class T>
KeyReader unsigned_key(std::string_view name, T Config::*field) {
    return {name, [name, field](Config& c, const JsonValue& v) { c.*field = read_unsigned<T>(v, name); }};
}

KeyReader float_key(std::string_view name, float Config::*field) {
    return {name, [name, field](Config& c, const JsonValue& v) { c.*field = read_float(v, name); }};
}

const std::vector<KeyReader>& key_readers() {
    static const std::vector<KeyReader> keys = {
        {"tabs", [](Config& c, const JsonValue& v) { c.tabs = read_paths(v, "tabs"); }},
        unsigned_key("active_tab", &Config::active_tab),
        list_key("bookmarks", &Config::bookmarks, read_bookmark),
        {"folders", [](Config& c, const JsonValue& v) { c.folders = read_strings(v, "folders"); }},
        {"github_users", [](Config& c, const JsonValue& v) { c.github_users = read_strings(v, "github_users"); }},
        list_key("accounts", &Config::accounts, read_account),
        bool_key("show_org_repos", &Config::show_org_repos),
        bool_key("show_branch_labels", &Config::show_branch_labels),
        bool_key("show_tag_labels", &Config::show_tag_labels),
        {"projects_dir", [](Config& c, const JsonValue& v) { c.projects_dir = read_string(v, "projects_dir"); }},
        unsigned_key("diff_context", &Config::diff_context),
        bool_key("ignore_whitespace", &Config::ignore_whitespace),
        bool_key("show_whitespace", &Config::show_whitespace),
        unsigned_key("tab_width", &Config::tab_width),
        bool_key("fetch_automatically", &Config::fetch_automatically),
        unsigned_key("fetch_minutes", &Config::fetch_minutes),
        bool_key("fetch_prune", &Config::fetch_prune),
        bool_key("fetch_tags", &Config::fetch_tags),
        bool_key("pull_commit", &Config::pull_commit),
        bool_key("push_tags", &Config::push_tags),
        bool_key("allow_force_push", &Config::allow_force_push),
        bool_key("refresh_on_changes", &Config::refresh_on_changes),
        bool_key("show_bookmarks", &Config::show_bookmarks),
        float_key("sidebar_width", &Config::sidebar_width),
        float_key("history_fraction", &Config::history_fraction),
        float_key("details_fraction", &Config::details_fraction),
    };
    return keys;
}

Config read_document(const JsonValue& root) {
    const auto& keys = key_readers();
    Config config = default_config();
    if (root.is_array()) {
        if (root.size() > keys.size()) unreadable("more values than keys");
        std::size_t i = 0;
        for (const auto item : root) keys[i++].read(config, item.value);
        return config;
    }
    if (!root.is_object()) unreadable("expected an object");
    for (const KeyReader& key : keys) {
        if (auto value = member(root, key.name, "configuration")) key.read(config, *value);
    }
    return config;
}


// ---------------------------------------------------------------------------------------------
// Writing


std::string json_string(std::string_view text) {
    return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

Result<std::string> json_float(float value, std::string_view key) {
    if (!std::isfinite(value)) return make_error(fmt::format("{} is not a finite number", key));
    std::string text = fmt::format("{}", value);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// Pretty printing with two spaces per level, as the file is laid out.
class Writer {
public:
    std::string out;

    void begin_object() { out += "{"; first_.push_back(true); }
    void end_object() { close('}'); }
    void begin_array() { out += "["; first_.push_back(true); }
    void end_array() { close(']'); }

    // Starts a member of the object being written: the line, the key and ": ".
    void key(std::string_view name) {
        next_line();
        out += json_string(name);
        out += ": ";
    }
    // Starts an element of the list being written.
    void element() { next_line(); }

    // An empty list is "[]" on the member's line.
    template <class List, class Fn>
    void list(const List& items, Fn write_item) {
        if (items.empty()) {
            out += "[]";
            return;
        }
        begin_array();
        for (const auto& item : items) {
            element();
            write_item(item);
        }
        end_array();
    }

private:
    std::vector<bool> first_;

    void next_line() {
        if (!first_.back()) out += ",";
        first_.back() = false;
        out += "\n";
        out.append(2 * first_.size(), ' ');
    }

    void close(char bracket) {
        bool empty = first_.back();
        first_.pop_back();
        if (!empty) {
            out += "\n";
            out.append(2 * first_.size(), ' ');
        }
        out += bracket;
    }
};

constexpr std::string_view invalid_path_error = "path contains invalid UTF-8 characters";

}  // namespace

Result<Config> parse_config(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return make_error("byte-order mark");
    auto document = JsonDocument::parse(bytes, kMaxDepth);
    if (!document) return make_error(document.error());
    try {
        return read_document(document->root());
    } catch (const Unreadable& bad) {
        return make_error(bad.why);
    } catch (const std::exception& ex) {
        return make_error(ex.what());
    }
}

Result<std::string> format_config(const Config& c) {
    Writer w;
    std::optional<std::string> error;
    auto path_value = [&](const fs::path& path) {
        auto text = path_utf8(path);
        if (!text) {
            error = std::string(invalid_path_error);
            return;
        }
        w.out += json_string(*text);
    };
    auto string_value = [&](const std::string& text) { w.out += json_string(text); };
    auto bool_value = [&](bool value) { w.out += value ? "true" : "false"; };
    auto float_value = [&](float value, std::string_view key) {
        auto text = json_float(value, key);
        if (!text) error = text.error();
        else w.out += *text;
    };

    w.begin_object();
    w.key("tabs");
    w.list(c.tabs, path_value);
    w.key("active_tab");
    w.out += std::to_string(c.active_tab);
    w.key("bookmarks");
    w.list(c.bookmarks, [&](const Bookmark& b) {
        w.begin_object();
        w.key("name");
        string_value(b.name);
        w.key("path");
        path_value(b.path);
        w.key("folder");
        string_value(b.folder);
        w.end_object();
    });
    w.key("folders");
    w.list(c.folders, string_value);
    w.key("github_users");
    w.list(c.github_users, string_value);
    w.key("accounts");
    w.list(c.accounts, [&](const Account& a) {
        w.begin_object();
        w.key("service");
        string_value(std::string(service_kind_name(a.service)));
        w.key("url");
        string_value(a.url);
        w.key("ssh");
        bool_value(a.ssh);
        w.key("auth");
        string_value(std::string(auth_kind_name(a.auth)));
        w.key("username");
        string_value(a.username);
        w.end_object();
    });
    auto flag = [&](std::string_view key, bool value) {
        w.key(key);
        bool_value(value);
    };
    auto number = [&](std::string_view key, std::uint64_t value) {
        w.key(key);
        w.out += std::to_string(value);
    };
    flag("show_org_repos", c.show_org_repos);
    flag("show_branch_labels", c.show_branch_labels);
    flag("show_tag_labels", c.show_tag_labels);
    w.key("projects_dir");
    string_value(c.projects_dir);
    number("diff_context", c.diff_context);
    flag("ignore_whitespace", c.ignore_whitespace);
    flag("show_whitespace", c.show_whitespace);
    number("tab_width", c.tab_width);
    flag("fetch_automatically", c.fetch_automatically);
    number("fetch_minutes", c.fetch_minutes);
    flag("fetch_prune", c.fetch_prune);
    flag("fetch_tags", c.fetch_tags);
    flag("pull_commit", c.pull_commit);
    flag("push_tags", c.push_tags);
    flag("allow_force_push", c.allow_force_push);
    flag("refresh_on_changes", c.refresh_on_changes);
    flag("show_bookmarks", c.show_bookmarks);
    w.key("sidebar_width");
    float_value(c.sidebar_width, "sidebar_width");
    w.key("history_fraction");
    float_value(c.history_fraction, "history_fraction");
    w.key("details_fraction");
    float_value(c.details_fraction, "details_fraction");
    w.end_object();
    if (error) return make_error(*error);
    return std::move(w.out);
}

}  // namespace quorvane
