#include "model/config_json.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/paths.h"

namespace quorvane {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// ---------------------------------------------------------------------------------------------
// Reading


// A parsed document with the keys that occurred twice, by the JSON Pointer of their object.
struct Document {
    json root;
    std::set<std::pair<std::string, std::string>> duplicate_keys;
};

std::string pointer_token(std::string_view key) {
    std::string token;
    for (char ch : key) {
        if (ch == '~')
            token += "~0";
        else if (ch == '/')
            token += "~1";
        else
            token += ch;
    }
    return token;
}

// Builds the value like the library's own reader, but notes repeated keys instead of silently
// keeping one of them.
class DocumentBuilder final : public nlohmann::json_sax<json> {
public:
    Document document;
    std::string error;

    bool null() override { return put(nullptr); }
    bool boolean(bool value) override { return put(value); }
    bool number_integer(number_integer_t value) override { return put(value); }
    bool number_unsigned(number_unsigned_t value) override { return put(value); }
    bool number_float(number_float_t value, const string_t&) override { return put(value); }
    bool string(string_t& value) override { return put(std::move(value)); }
    bool binary(binary_t& value) override { return put(json::binary(std::move(value))); }
    bool start_object(std::size_t) override { return open(json::object()); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& value) override {
        Frame& frame = stack_.back();
        if (!frame.keys.insert(value).second) document.duplicate_keys.emplace(frame.pointer, value);
        frame.key = std::move(value);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        error = ex.what();
        return false;
    }

private:
    struct Frame {
        json* node;
        std::string pointer;
        std::set<std::string> keys;
        std::string key;
    };
    std::vector<Frame> stack_;
    static constexpr std::size_t kMaxDepth = 32;

    json* place(json value) {
        if (stack_.empty()) {
            document.root = std::move(value);
            return &document.root;
        }
        Frame& parent = stack_.back();
        if (parent.node->is_array()) {
            parent.node->push_back(std::move(value));
            return &parent.node->back();
        }
        json& slot = (*parent.node)[parent.key];
        slot = std::move(value);
        return &slot;
    }

    bool put(json value) {
        place(std::move(value));
        return true;
    }

    bool open(json value) {
        // A settings file needs a few levels; deeper nesting makes the file unreadable before it
        // can cost memory or stack in proportion to its depth.
        if (stack_.size() >= kMaxDepth) {
            error = "nesting too deep";
            return false;
        }
        std::string pointer;
        if (!stack_.empty()) {
            const Frame& parent = stack_.back();
            pointer = parent.pointer + "/" +
                      (parent.node->is_array() ? std::to_string(parent.node->size()) : pointer_token(parent.key));
        }
        json* node = place(std::move(value));
        stack_.push_back(Frame{node, std::move(pointer), {}, {}});
        return true;
    }

    bool close() {
        stack_.pop_back();
        return true;
    }
};

// Why the file cannot be used; thrown inside the reader only.
struct Unreadable {
    std::string why;
};

[[noreturn]] void unreadable(std::string why) { throw Unreadable{std::move(why)}; }

class ConfigReader {
public:
    explicit ConfigReader(const Document& document) : document_(document) {}

    void check_no_duplicate(const std::string& pointer, const std::string& key) const {
        if (document_.duplicate_keys.count({pointer, key})) unreadable(fmt::format("duplicate key {} in {}", key, pointer));
    }

    bool any_duplicate(const std::string& pointer) const {
        auto it = document_.duplicate_keys.lower_bound({pointer, std::string()});
        return it != document_.duplicate_keys.end() && it->first == pointer;
    }

private:
    const Document& document_;
};

bool read_bool(const json& value, std::string_view what) {
    if (!value.is_boolean()) unreadable(fmt::format("{}: expected true or false", what));
    return value.get<bool>();
}

template <class T>
T read_unsigned(const json& value, std::string_view what) {
    std::uint64_t number = 0;
    if (value.is_number_unsigned()) {
        number = value.get<std::uint64_t>();
    } else if (value.is_number_integer() && value.get<std::int64_t>() == 0) {
        number = 0;  // written as -0
    } else {
        unreadable(fmt::format("{}: expected a non-negative integer", what));
    }
    if (number > std::numeric_limits<T>::max()) unreadable(fmt::format("{}: integer out of range", what));
    return static_cast<T>(number);
}

float read_float(const json& value, std::string_view what) {
    if (!value.is_number()) unreadable(fmt::format("{}: expected a number", what));
    const double number = value.get<double>();
    // The nearest float decides: the shortest text of FLT_MAX reads as a double just above it.
    const float nearest = static_cast<float>(number);
    if (!std::isfinite(number) || !std::isfinite(nearest)) unreadable(fmt::format("{}: number out of range", what));
    return nearest;
}

std::string read_string(const json& value, std::string_view what) {
    if (!value.is_string()) unreadable(fmt::format("{}: expected a string", what));
    return value.get<std::string>();
}

fs::path read_path(const json& value, std::string_view what) { return path_from_utf8(read_string(value, what)); }

const json::array_t& read_array(const json& value, std::string_view what) {
    if (!value.is_array()) unreadable(fmt::format("{}: expected a list", what));
    return value.get_ref<const json::array_t&>();
}

std::vector<std::string> read_strings(const json& value, std::string_view what) {
    std::vector<std::string> out;
    for (const json& item : read_array(value, what)) out.push_back(read_string(item, what));
    return out;
}

std::vector<fs::path> read_paths(const json& value, std::string_view what) {
    std::vector<fs::path> out;
    for (const json& item : read_array(value, what)) out.push_back(read_path(item, what));
    return out;
}

// The members of a record object: known ones by name, each at most once.
std::vector<const json*> record_members(const json& value, const std::string& pointer,
                                        std::initializer_list<std::string_view> names, const ConfigReader& reader) {
    std::vector<const json*> members;
    for (std::string_view name : names) {
        auto it = value.find(std::string(name));
        if (it != value.end()) reader.check_no_duplicate(pointer, std::string(name));
        members.push_back(it == value.end() ? nullptr : &*it);
    }
    return members;
}

Bookmark read_bookmark(const json& value, const std::string& pointer, const ConfigReader& reader) {
    Bookmark bookmark;
    if (value.is_array()) {
        const auto& items = value.get_ref<const json::array_t&>();
        if (items.size() < 2 || items.size() > 3) unreadable("bookmark: expected [name, path] or [name, path, folder]");
        bookmark.name = read_string(items[0], "bookmark name");
        bookmark.path = read_path(items[1], "bookmark path");
        if (items.size() == 3) bookmark.folder = read_string(items[2], "bookmark folder");
        return bookmark;
    }
    if (!value.is_object()) unreadable("bookmark: expected an object");
    auto members = record_members(value, pointer, {"name", "path", "folder"}, reader);
    if (!members[0] || !members[1]) unreadable("bookmark: name and path are required");
    bookmark.name = read_string(*members[0], "bookmark name");
    bookmark.path = read_path(*members[1], "bookmark path");
    if (members[2]) bookmark.folder = read_string(*members[2], "bookmark folder");
    return bookmark;
}

// A name as a string, or as an object with the name as its only key and null as its value.
template <class Kind>
Kind read_kind(const json& value, const std::string& pointer, const ConfigReader& reader,
               std::optional<Kind> (*parse)(std::string_view), std::string_view what) {
    std::string name;
    if (value.is_string()) {
        name = value.get<std::string>();
    } else if (value.is_object() && value.size() == 1 && value.begin().value().is_null() &&
               !reader.any_duplicate(pointer)) {
        name = value.begin().key();
    } else {
        unreadable(fmt::format("{}: expected a name", what));
    }
    auto kind = parse(name);
    if (!kind) unreadable(fmt::format("{}: unknown name {}", what, name));
    return *kind;
}

Account read_account(const json& value, const std::string& pointer, const ConfigReader& reader) {
    Account account;
    if (value.is_array()) {
        const auto& items = value.get_ref<const json::array_t&>();
        if (items.size() != 5) unreadable("account: expected [service, url, ssh, auth, username]");
        account.service = read_kind(items[0], pointer + "/0", reader, parse_service_kind, "account service");
        account.url = read_string(items[1], "account url");
        account.ssh = read_bool(items[2], "account ssh");
        account.auth = read_kind(items[3], pointer + "/3", reader, parse_auth_kind, "account auth");
        account.username = read_string(items[4], "account username");
        return account;
    }
    if (!value.is_object()) unreadable("account: expected an object");
    auto members = record_members(value, pointer, {"service", "url", "ssh", "auth", "username"}, reader);
    if (!members[0] || !members[1] || !members[3] || !members[4])
        unreadable("account: service, url, auth and username are required");
    account.service = read_kind(*members[0], pointer + "/service", reader, parse_service_kind, "account service");
    account.url = read_string(*members[1], "account url");
    if (members[2]) account.ssh = read_bool(*members[2], "account ssh");
    account.auth = read_kind(*members[3], pointer + "/auth", reader, parse_auth_kind, "account auth");
    account.username = read_string(*members[4], "account username");
    return account;
}

// One key of Config: its name and how its value is read.
struct KeyReader {
    std::string_view name;
    std::function<void(Config&, const json&, const std::string& pointer, const ConfigReader&)> read;
};

template <class T>
KeyReader list_key(std::string_view name, std::vector<T> Config::*field,
                   T (*read_item)(const json&, const std::string&, const ConfigReader&)) {
    return {name, [name, field, read_item](Config& c, const json& v, const std::string& pointer, const ConfigReader& r) {
                std::vector<T> items;
                const auto& array = read_array(v, name);
                for (std::size_t i = 0; i < array.size(); ++i)
                    items.push_back(read_item(array[i], pointer + "/" + std::to_string(i), r));
                c.*field = std::move(items);
            }};
}

KeyReader bool_key(std::string_view name, bool Config::*field) {
    return {name, [name, field](Config& c, const json& v, const std::string&, const ConfigReader&) {
                c.*field = read_bool(v, name);
            }};
}

template <class T>
KeyReader unsigned_key(std::string_view name, T Config::*field) {
    return {name, [name, field](Config& c, const json& v, const std::string&, const ConfigReader&) {
                c.*field = read_unsigned<T>(v, name);
            }};
}

KeyReader float_key(std::string_view name, float Config::*field) {
    return {name, [name, field](Config& c, const json& v, const std::string&, const ConfigReader&) {
                c.*field = read_float(v, name);
            }};
}

const std::vector<KeyReader>& key_readers() {
    static const std::vector<KeyReader> keys = {
        {"tabs", [](Config& c, const json& v, const std::string&, const ConfigReader&) { c.tabs = read_paths(v, "tabs"); }},
        unsigned_key("active_tab", &Config::active_tab),
        list_key("bookmarks", &Config::bookmarks, read_bookmark),
        {"folders", [](Config& c, const json& v, const std::string&, const ConfigReader&) { c.folders = read_strings(v, "folders"); }},
        {"github_users",
         [](Config& c, const json& v, const std::string&, const ConfigReader&) { c.github_users = read_strings(v, "github_users"); }},
        list_key("accounts", &Config::accounts, read_account),
        bool_key("show_org_repos", &Config::show_org_repos),
        bool_key("show_branch_labels", &Config::show_branch_labels),
        bool_key("show_tag_labels", &Config::show_tag_labels),
        {"projects_dir",
         [](Config& c, const json& v, const std::string&, const ConfigReader&) { c.projects_dir = read_string(v, "projects_dir"); }},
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

Config read_document(const Document& document) {
    ConfigReader reader(document);
    const json& root = document.root;
    const auto& keys = key_readers();
    Config config = default_config();
    if (root.is_array()) {
        const auto& items = root.get_ref<const json::array_t&>();
        if (items.size() > keys.size()) unreadable("more values than keys");
        for (std::size_t i = 0; i < items.size(); ++i) keys[i].read(config, items[i], "/" + std::to_string(i), reader);
        return config;
    }
    if (!root.is_object()) unreadable("expected an object");
    for (const KeyReader& key : keys) {
        auto it = root.find(std::string(key.name));
        if (it == root.end()) continue;
        reader.check_no_duplicate("", std::string(key.name));
        key.read(config, *it, "/" + std::string(key.name), reader);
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
    DocumentBuilder builder;
    try {
        if (!json::sax_parse(bytes, &builder, json::input_format_t::json, true))
            return make_error(builder.error.empty() ? "malformed JSON" : builder.error);
        return read_document(builder.document);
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
