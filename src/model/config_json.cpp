/*
 * Turns the text of a configuration into a Config and back. parse_config sends JSON events, either
 * straight from the event parser or replayed from a simdjson tree, to one ConfigReader. The reader
 * keeps a stack of the open containers, and next() tells from its top what each value is for
 * before the value is stored. A bookmark or account is gathered in a member and joins its list
 * when its container closes with the required parts. An event method that returns false ends the
 * parse, and nothing half read leaves parse_config. format_config goes the other way through
 * Writer and spells out each field by hand, so a new field needs a line in kKeys and one there, at
 * the same place in the order.
 */
#include "model/config_json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <limits>
#include <type_traits>
#include <utility>
#include <variant>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#ifdef QUORVANE_SIMDJSON
#include <simdjson.h>
#endif

#include "base/paths.h"
#include "base/text.h"

namespace quorvane {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// ---------------------------------------------------------------------------------------------
// Reading


// A settings file needs a few levels; deeper nesting is refused as soon as it opens.
constexpr std::size_t kMaxDepth = 32;

// What the next value is read as.
enum class Slot : std::uint8_t {
    Ignored,  // an unknown key's value, skipped with all it holds
    Refused,  // a value beyond what its list holds; the reason is said already
    Document,
    // The value of one Config field; the key that travels with the slot is its index in kKeys.
    ConfigKey,
    Tab,
    Folder,
    GithubUser,
    Bookmark,
    Account,
    BookmarkName,
    BookmarkPath,
    BookmarkFolder,
    AccountService,
    AccountUrl,
    AccountSsh,
    AccountAuth,
    AccountUsername,
    NameValue,  // the null of a name written as a one-member object
};

// One key of Config, the field it is read into, and for a list the slot of each item.
struct Key {
    std::string_view name;
    std::variant<std::vector<fs::path> Config::*, std::vector<std::string> Config::*, std::vector<Bookmark> Config::*,
                 std::vector<Account> Config::*, bool Config::*, std::size_t Config::*, std::uint32_t Config::*,
                 float Config::*, std::string Config::*>
        field;
    // Left at Ignored for a field that is no list, which is how start() knows to refuse an array
    // there.
    Slot item = Slot::Ignored;
};

// The keys in the order of the fields; the order a record written as an array follows.
constexpr Key kKeys[] = {
    {"tabs", &Config::tabs, Slot::Tab},
    {"active_tab", &Config::active_tab},
    {"bookmarks", &Config::bookmarks, Slot::Bookmark},
    {"folders", &Config::folders, Slot::Folder},
    {"github_users", &Config::github_users, Slot::GithubUser},
    {"accounts", &Config::accounts, Slot::Account},
    {"show_org_repos", &Config::show_org_repos},
    {"show_branch_labels", &Config::show_branch_labels},
    {"show_tag_labels", &Config::show_tag_labels},
    {"projects_dir", &Config::projects_dir},
    {"diff_context", &Config::diff_context},
    {"ignore_whitespace", &Config::ignore_whitespace},
    {"show_whitespace", &Config::show_whitespace},
    {"tab_width", &Config::tab_width},
    {"fetch_automatically", &Config::fetch_automatically},
    {"fetch_minutes", &Config::fetch_minutes},
    {"fetch_prune", &Config::fetch_prune},
    {"fetch_tags", &Config::fetch_tags},
    {"pull_commit", &Config::pull_commit},
    {"push_tags", &Config::push_tags},
    {"allow_force_push", &Config::allow_force_push},
    {"refresh_on_changes", &Config::refresh_on_changes},
    {"show_bookmarks", &Config::show_bookmarks},
    {"sidebar_width", &Config::sidebar_width},
    {"history_fraction", &Config::history_fraction},
    {"details_fraction", &Config::details_fraction},
};
// The 26 keys use bits 0 to 25 of Frame::seen, and an array document may hold at most this many
// values.
constexpr std::size_t kKeyCount = std::size(kKeys);
static_assert(kKeyCount <= 32, "the keys seen are one bit each");

constexpr std::string_view kBookmarkForms = "bookmark: expected [name, path] or [name, path, folder]";
constexpr std::string_view kAccountForm = "account: expected [service, url, ssh, auth, username]";

// An array or object being read.
enum class Open : std::uint8_t {
    // Whatever opens inside a skipped container is skipped as well, because next() answers Ignored
    // until it closes.
    Skipped,
    DocumentObject,
    DocumentArray,
    List,
    BookmarkObject,
    BookmarkArray,
    AccountObject,
    AccountArray,
    NameObject,
};

struct Frame {
    Open open;
    Slot slot = Slot::Ignored;  // objects: the slot of the last key's value; lists: of each item
    std::uint32_t key = 0;      // the Config key of that value; a name object: 0 service, 1 auth
    // Advanced by next() in the array forms and by key() in a name object; it stays 0 in the other
    // containers, which need no count.
    std::uint32_t count = 0;    // elements or members so far
    // Bit i stands for kKeys[i] in the document, and for the i-th entry of the list given to
    // known() in a bookmark or account.
    std::uint32_t seen = 0;     // the known keys met, one bit each
};

// What the next value is for.
struct Target {
    Slot slot;
    std::uint32_t key = 0;
};

// A number as the parser gives it: a negative integer (zero only as "-0"), a non-negative one, or
// any other, with its text where the parser keeps it.
struct Number {
    enum class Kind : std::uint8_t { Negative, Whole, Real } kind;
    std::int64_t negative = 0;
    std::uint64_t whole = 0;
    double real = 0;
    std::string_view text;
};

std::string_view slot_name(Slot slot) {
    switch (slot) {
        case Slot::Tab: return "tabs";
        case Slot::Folder: return "folders";
        case Slot::GithubUser: return "github_users";
        case Slot::BookmarkName: return "bookmark name";
        case Slot::BookmarkPath: return "bookmark path";
        case Slot::BookmarkFolder: return "bookmark folder";
        case Slot::AccountService: return "account service";
        case Slot::AccountUrl: return "account url";
        case Slot::AccountSsh: return "account ssh";
        case Slot::AccountAuth: return "account auth";
        case Slot::AccountUsername: return "account username";
        default: return "";
    }
}

// The reason a value of the wrong type for `t` is refused.
std::string type_error(Target t) {
    // The key of `t` matters for ConfigKey and NameValue alone. Ignored and Refused do not arrive
    // here, since refuse() settles both before it asks for a text.
    switch (t.slot) {
        case Slot::Document: return "expected an object";
        case Slot::ConfigKey:
            return std::visit(
                [name = kKeys[t.key].name](auto field) {
                    using Field = std::remove_cvref_t<decltype(Config().*field)>;
                    // bool has to be tested before the integers: it counts as an integral type too
                    // and would otherwise be reported as a number.
                    if constexpr (std::is_same_v<Field, bool>) return fmt::format("{}: expected true or false", name);
                    else if constexpr (std::is_same_v<Field, float>) return fmt::format("{}: expected a number", name);
                    else if constexpr (std::is_integral_v<Field>)
                        return fmt::format("{}: expected a non-negative integer", name);
                    else if constexpr (std::is_same_v<Field, std::string>) return fmt::format("{}: expected a string", name);
                    else return fmt::format("{}: expected a list", name);
                },
                kKeys[t.key].field);
        case Slot::Bookmark: return "bookmark: expected an object";
        case Slot::Account: return "account: expected an object";
        case Slot::AccountSsh: return "account ssh: expected true or false";
        case Slot::AccountService:
        case Slot::AccountAuth: return fmt::format("{}: expected a name", slot_name(t.slot));
        // Here the key is no index into kKeys but the 0 or 1 that start() put in the name object's
        // frame.
        case Slot::NameValue: return fmt::format("{}: expected a name", t.key == 0 ? "account service" : "account auth");
        default: return fmt::format("{}: expected a string", slot_name(t.slot));
    }
}

// Reads a parser's events straight into a Config. An event that does not fit the record stops the
// parse with the reason in `error`.
class ConfigReader {
public:
    using string_t = json::string_t;

    // Starts from the defaults, so a key that the text leaves out keeps its default value.
    Config config = default_config();
    std::string error;

    bool null() { return accept_null(next()); }
    bool boolean(bool value);
    bool number_integer(json::number_integer_t value) { return number({Number::Kind::Negative, value, 0, 0, {}}); }
    bool number_unsigned(json::number_unsigned_t value) { return number({Number::Kind::Whole, 0, value, 0, {}}); }
    bool number_float(json::number_float_t value, const string_t& text) {
        return number({Number::Kind::Real, 0, 0, value, text});
    }
    bool string(string_t& value);
    bool binary(json::binary_t&) { return fail("unexpected binary value"); }
    // `elements`: the length when the parser knows it, else -1.
    bool start_object(std::size_t) { return start(true, 0); }
    bool start_array(std::size_t elements) { return start(false, elements); }
    bool end_object() { return end(); }
    bool end_array() { return end(); }
    bool key(string_t& name);
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& failure) {
        // The library's text without its prefix and without the bytes last read, which need not be UTF-8.
        std::string_view why = failure.what();
        if (const auto at = why.find("] "); at != std::string_view::npos) why.remove_prefix(at + 2);
        why = why.substr(0, why.find("; last read"));
        return fail(std::string(why));
    }

private:
    // One frame for each container still open, the innermost last; empty before the document opens
    // and after it closes.
    std::vector<Frame> stack_;
    // One bookmark and one account under construction are enough: their slots come from the lists
    // directly under the document, so neither can open inside another.
    Bookmark bookmark_;
    Account account_;
    std::string name_;  // of the name object being read

    // Returns false so that an event method can end the parse with `return fail(...)`. next()
    // can't return a bool and gives Slot::Refused instead, which refuse() passes on without
    // replacing the reason.
    bool fail(std::string why) {
        error = std::move(why);
        return false;
    }
    // A value `t` does not take: skipped when ignored, otherwise the end of the parse.
    bool refuse(Target t) { return t.slot == Slot::Ignored || (t.slot != Slot::Refused && fail(type_error(t))); }

    Target next();
    bool accept_null(Target t);
    bool number(const Number& number);
    bool start(bool object, std::size_t elements);
    bool end();
    bool read_name(std::string_view name, std::uint32_t which);
};

// To be called exactly once for each value or container, because the array forms move to their
// next place here. In a bookmark array the third value finds count 2, gets BookmarkFolder and
// leaves count at 3; a fourth finds no slot and fails.
Target ConfigReader::next() {
    if (stack_.empty()) return {Slot::Document};
    Frame& top = stack_.back();
    switch (top.open) {
        case Open::Skipped: return {Slot::Ignored};
        case Open::DocumentArray:
            // The place in the array picks the key. An array shorter than kKeys is accepted and
            // leaves the remaining fields at their defaults.
            if (top.count < kKeyCount) return {Slot::ConfigKey, top.count++};
            fail("more values than keys");
            return {Slot::Refused};
        case Open::BookmarkArray: {
            static constexpr Slot slots[] = {Slot::BookmarkName, Slot::BookmarkPath, Slot::BookmarkFolder};
            if (top.count < std::size(slots)) return {slots[top.count++]};
            fail(std::string(kBookmarkForms));
            return {Slot::Refused};
        }
        case Open::AccountArray: {
            static constexpr Slot slots[] = {Slot::AccountService, Slot::AccountUrl, Slot::AccountSsh, Slot::AccountAuth,
                                             Slot::AccountUsername};
            if (top.count < std::size(slots)) return {slots[top.count++]};
            fail(std::string(kAccountForm));
            return {Slot::Refused};
        }
        // In an object this is the slot that key() set for the member just named; in a list it is
        // the item slot that start() fixed for the whole list.
        default: return {top.slot, top.key};
    }
}

// Null is taken as the value inside a name object and skipped under an unknown key. Anywhere else
// it is an error, not a way to ask for the default.
bool ConfigReader::accept_null(Target t) { return t.slot == Slot::NameValue || refuse(t); }

bool ConfigReader::boolean(bool value) {
    const Target t = next();
    if (t.slot == Slot::AccountSsh) {
        account_.ssh = value;
        return true;
    }
    if (t.slot == Slot::ConfigKey) {
        // get_if gives a null pointer when the key's field has another type. The value then falls
        // through to refuse(), so true for tab_width reports "tab_width: expected a non-negative
        // integer".
        if (auto field = std::get_if<bool Config::*>(&kKeys[t.key].field)) {
            // `*field` is the pointer to member held by the variant, and `.*` applies it to
            // config.
            config.**field = value;
            return true;
        }
    }
    return refuse(t);
}

// Reads a number into an unsigned field of type T. On failure `out` keeps its value and `error`
// says whether the number was too large or not a whole non-negative one at all.
template <class T>
bool read_whole(const Number& n, T& out, std::string& error, std::string_view name) {
    if (n.kind == Number::Kind::Negative && n.negative == 0) {
        out = 0;  // "-0"
        return true;
    }
    // The limit is that of the field, not of the parser: diff_context has 32 bits, so 4294967295
    // is stored and 4294967296 is out of range.
    if (n.kind == Number::Kind::Whole && n.whole <= std::numeric_limits<T>::max()) {
        out = static_cast<T>(n.whole);
        return true;
    }
    // Digits alone are an integer too large even for the parser.
    const bool whole = n.kind == Number::Kind::Whole ||
                       (n.kind == Number::Kind::Real && !n.text.empty() &&
                        n.text.find_first_not_of("0123456789") == std::string_view::npos);
    // With the text at hand, 99999999999999999999 is reported as out of range, while 2.0 and 1e3
    // get the other message because of their point and exponent. A real number that comes without
    // its text gets that message too.
    error = fmt::format("{}: {}", name, whole ? "integer out of range" : "expected a non-negative integer");
    return false;
}

bool read_float(const Number& n, float& out, std::string& error, std::string_view name) {
    double value = n.real;
    if (n.kind == Number::Kind::Whole) value = static_cast<double>(n.whole);
    // Only "-0" gives a negative zero integer.
    if (n.kind == Number::Kind::Negative) value = n.negative == 0 ? -0.0 : static_cast<double>(n.negative);
    // The nearest float decides: the shortest text of FLT_MAX reads as a double just above it.
    const float nearest = static_cast<float>(value);
    // Both are tested because a finite double may still be too large for a float: 1e39 fits the
    // first and not the second.
    if (!std::isfinite(value) || !std::isfinite(nearest)) {
        error = fmt::format("{}: number out of range", name);
        return false;
    }
    out = nearest;
    return true;
}

bool ConfigReader::number(const Number& n) {
    const Target t = next();
    // No list item and no part of a bookmark or account is a number, so only a Config field goes
    // further.
    if (t.slot != Slot::ConfigKey) return refuse(t);
    const std::string_view name = kKeys[t.key].name;
    // The type of the field picks the reader at compile time; bool, string and list fields end in
    // refuse().
    return std::visit(
        [&](auto field) {
            using Field = std::remove_cvref_t<decltype(config.*field)>;
            if constexpr (std::is_same_v<Field, float>) return read_float(n, config.*field, error, name);
            else if constexpr (std::is_integral_v<Field> && !std::is_same_v<Field, bool>)
                return read_whole(n, config.*field, error, name);
            else return refuse(t);
        },
        kKeys[t.key].field);
}

bool ConfigReader::string(string_t& value) {
    const Target t = next();
    // Parts of a bookmark or account go into the member being built, while items of plain lists go
    // straight into config. The parser hands over its own string, so most cases move from it.
    switch (t.slot) {
        case Slot::Tab: config.tabs.push_back(path_from_utf8(value)); return true;
        case Slot::Folder: config.folders.push_back(std::move(value)); return true;
        case Slot::GithubUser: config.github_users.push_back(std::move(value)); return true;
        case Slot::BookmarkName: bookmark_.name = std::move(value); return true;
        case Slot::BookmarkPath: bookmark_.path = path_text_from_utf8(std::move(value)); return true;
        case Slot::BookmarkFolder: bookmark_.folder = std::move(value); return true;
        case Slot::AccountUrl: account_.url = std::move(value); return true;
        case Slot::AccountUsername: account_.username = std::move(value); return true;
        // The plain form of a name. The one-member object form reaches the same read_name() from
        // end().
        case Slot::AccountService: return read_name(value, 0);
        case Slot::AccountAuth: return read_name(value, 1);
        case Slot::ConfigKey:
            if (auto field = std::get_if<std::string Config::*>(&kKeys[t.key].field)) {
                config.**field = std::move(value);
                return true;
            }
            return refuse(t);
        default: return refuse(t);
    }
}

// Sets the service or the auth of the account being built. An unknown name ends the whole parse
// rather than dropping that one account.
bool ConfigReader::read_name(std::string_view name, std::uint32_t which) {
    if (which == 0) {
        auto kind = parse_service_kind(name);
        if (!kind) return fail(fmt::format("account service: unknown name {}", name));
        account_.service = *kind;
    } else {
        auto kind = parse_auth_kind(name);
        if (!kind) return fail(fmt::format("account auth: unknown name {}", name));
        account_.auth = *kind;
    }
    return true;
}

bool ConfigReader::start(bool object, std::size_t elements) {
    // Tested before the slot is looked up, so it binds inside skipped values as well: 32
    // containers may be open at once and the 33rd is refused.
    if (stack_.size() >= kMaxDepth) return fail("nesting too deep");
    const Target t = next();
    Frame frame{Open::Skipped};
    switch (t.slot) {
        // The frame is pushed even though its content is thrown away, so that the matching end()
        // has something to pop.
        case Slot::Ignored: break;
        case Slot::Document: frame.open = object ? Open::DocumentObject : Open::DocumentArray; break;
        case Slot::ConfigKey: {
            // A list field takes an array and nothing else; a scalar field takes neither an array
            // nor an object.
            if (object || kKeys[t.key].item == Slot::Ignored) return refuse(t);
            std::visit(
                [&](auto field) {
                    // This holds for std::string as well as for the vectors, but a string field
                    // has no item slot and was refused above. For the number and bool fields the
                    // branch is left out at compile time, as they have nothing to clear.
                    if constexpr (requires { (config.*field).front(); }) {
                        (config.*field).clear();
                        // Reserving -1 elements would throw, so an unknown length is left to the
                        // vector's own growth.
                        if (elements != std::size_t(-1)) (config.*field).reserve(elements);
                    }
                },
                kKeys[t.key].field);
            frame = {Open::List, kKeys[t.key].item, t.key};
            break;
        }
        case Slot::Bookmark:
            // Starts afresh so that nothing of the previous bookmark shows through: one without a
            // folder gets the empty text, the root of the list.
            bookmark_ = Bookmark();
            frame.open = object ? Open::BookmarkObject : Open::BookmarkArray;
            break;
        case Slot::Account:
            // The object form may leave out ssh, which then has the value of a fresh Account and
            // not that of the account before.
            account_ = Account();
            frame.open = object ? Open::AccountObject : Open::AccountArray;
            break;
        case Slot::AccountService:
        case Slot::AccountAuth:
            // An array can't stand for a name; the two forms accepted are a string and an object
            // with one member.
            if (!object) return refuse(t);
            frame = {Open::NameObject, Slot::NameValue, t.slot == Slot::AccountService ? 0u : 1u};
            break;
        default: return refuse(t);
    }
    stack_.push_back(frame);
    return true;
}

// Decides where the value that follows will go, by setting the slot of the open object's frame.
// Nothing is pushed here, so the reference to the top frame stays valid.
bool ConfigReader::key(string_t& name) {
    Frame& top = stack_.back();
    // The known keys of a record, in the bit order of Frame::seen.
    const auto known = [&](std::string_view what, std::initializer_list<std::pair<std::string_view, Slot>> keys) {
        std::uint32_t bit = 1;
        for (const auto& [key, slot] : keys) {
            if (name == key) {
                // A repeated key is an error, so the last value doesn't quietly win. For a
                // bookmark written path first, seen goes from 0 to 0b010 and then, with the name,
                // to 0b011; a second path finds its bit set.
                if (top.seen & bit) return fail(fmt::format("{}: duplicate key {}", what, name));
                top.seen |= bit;
                top.slot = slot;
                return true;
            }
            bit <<= 1;
        }
        // Unknown keys leave no bit in seen, so they may be repeated.
        top.slot = Slot::Ignored;
        return true;
    };
    switch (top.open) {
        case Open::DocumentObject:
            for (std::uint32_t i = 0; i < kKeyCount; ++i) {
                if (name != kKeys[i].name) continue;
                if (top.seen & (1u << i)) return fail(fmt::format("configuration: duplicate key {}", name));
                top.seen |= 1u << i;
                top.slot = Slot::ConfigKey;
                top.key = i;
                return true;
            }
            // The slot has to be reset: left as it was, the unknown key's value would be read into
            // the field of the key before it.
            top.slot = Slot::Ignored;
            return true;
        case Open::BookmarkObject:
            return known("bookmark", {{"name", Slot::BookmarkName}, {"path", Slot::BookmarkPath},
                                      {"folder", Slot::BookmarkFolder}});
        case Open::AccountObject:
            return known("account", {{"service", Slot::AccountService}, {"url", Slot::AccountUrl},
                                     {"ssh", Slot::AccountSsh}, {"auth", Slot::AccountAuth},
                                     {"username", Slot::AccountUsername}});
        case Open::NameObject:
            // A second member, even of the same name, is not a name.
            if (++top.count > 1) return fail(type_error({top.key == 0 ? Slot::AccountService : Slot::AccountAuth}));
            // Kept until the object closes, because only then is it certain that no second member
            // follows.
            name_ = std::move(name);
            return true;
        // Keys inside a skipped object need no slot, since next() doesn't look at it there.
        default: return true;
    }
}

bool ConfigReader::end() {
    // A copy, not a reference, because the frame is popped before it is examined.
    const Frame top = stack_.back();
    stack_.pop_back();
    // The bits follow the order of the lists in key(). 0b11011 is service 1, url 2, auth 8 and
    // username 16; the missing 4 is ssh, which the object form may omit.
    constexpr std::uint32_t name_and_path = 0b011, required_account = 0b11011;
    switch (top.open) {
        case Open::BookmarkArray:
            // Too few values are found here, too many already in next(); two or three remain, the
            // folder being optional.
            if (top.count < 2) return fail(std::string(kBookmarkForms));
            config.bookmarks.push_back(std::move(bookmark_));
            return true;
        case Open::BookmarkObject:
            if ((top.seen & name_and_path) != name_and_path) return fail("bookmark: name and path are required");
            config.bookmarks.push_back(std::move(bookmark_));
            return true;
        case Open::AccountArray:
            // Places are all that tell the values apart in this form, so ssh can't be left out as
            // it can in the object form.
            if (top.count != 5) return fail(std::string(kAccountForm));
            config.accounts.push_back(std::move(account_));
            return true;
        case Open::AccountObject:
            if ((top.seen & required_account) != required_account)
                return fail("account: service, url, auth and username are required");
            config.accounts.push_back(std::move(account_));
            return true;
        case Open::NameObject:
            // Catches the empty object, which has no member to take the name from.
            if (top.count != 1) return fail(type_error({top.key == 0 ? Slot::AccountService : Slot::AccountAuth}));
            return read_name(name_, top.key);
        // The document, the lists and skipped values have nothing left to store: list items went
        // in one by one.
        default: return true;
    }
}


#ifdef QUORVANE_SIMDJSON
// Gives the reader the events of a parsed value in the order of its text.
bool replay(simdjson::dom::element value, ConfigReader& reader) {
    using Type = simdjson::dom::element_type;
    // Each value_unsafe() below relies on this switch having just established the type. The
    // recursion goes no deeper than the nesting limit given to the parser.
    switch (value.type()) {
        case Type::ARRAY:
        {
            const simdjson::dom::array items = value.get_array().value_unsafe();
            // The count is kept up to 0xFFFFFF, a longer array says no more.
            const std::size_t count = items.size();
            if (!reader.start_array(count < 0xFFFFFF ? count : std::size_t(-1))) return false;
            for (const simdjson::dom::element item : items)
                if (!replay(item, reader)) return false;
            return reader.end_array();
        }
        case Type::OBJECT:
            if (!reader.start_object(std::size_t(-1))) return false;
            // Members come in the order of the text with repeated keys still among them, so the
            // reader can refuse duplicates just as it does with the event parser.
            for (const simdjson::dom::key_value_pair member : simdjson::dom::object(value.get_object().value_unsafe())) {
                // The reader takes a string it may move from, while the member's key is a view
                // into the parsed document.
                std::string key(member.key);
                if (!reader.key(key) || !replay(member.value, reader)) return false;
            }
            return reader.end_object();
        case Type::STRING: {
            std::string text(value.get_string().value_unsafe());
            return reader.string(text);
        }
        case Type::INT64: {
            const std::int64_t number = value.get_int64().value_unsafe();
            // Small positive integers also come as INT64. They must go on as unsigned, since
            // read_whole() takes nothing but zero from a number marked Negative: 5 sent the other
            // way would be refused.
            return number < 0 ? reader.number_integer(number) : reader.number_unsigned(static_cast<std::uint64_t>(number));
        }
        case Type::UINT64: return reader.number_unsigned(value.get_uint64().value_unsafe());
        // There is no text to pass on, so read_whole() can't tell an oversized integer from a
        // fraction here.
        case Type::DOUBLE: return reader.number_float(value.get_double().value_unsafe(), {});
        case Type::BOOL: return reader.boolean(value.get_bool().value_unsafe());
        case Type::NULL_VALUE: return reader.null();
    }
    return false;
}
#endif

// ---------------------------------------------------------------------------------------------
// Writing


// Appends the text as a JSON string, as the JSON library writes it: control characters escaped,
// the rest of valid UTF-8 as it is; invalid UTF-8 goes through the library, which replaces it.
void append_json_string(std::string& out, std::string_view text) {
    if (!is_valid_utf8(text)) {
        // Compact, with non-ASCII characters kept. The replace handler puts U+FFFD for invalid
        // bytes, where the default one would throw.
        out += json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t run = 0;  // start of the bytes not yet appended
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that the bytes of a multi-byte character compare as 0x80 and above and not
        // as negative values below 0x20.
        const auto ch = static_cast<unsigned char>(text[i]);
        if (ch >= 0x20 && ch != '"' && ch != '\\') continue;
        // Copies the plain bytes since the last escape in one piece. For a"b the quote at index 1
        // appends a, sets run to 2 and adds the escaped quote; the append after the loop brings
        // the b.
        out.append(text, run, i - run);
        run = i + 1;
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += kHex[ch >> 4];
                out += kHex[ch & 15];
        }
    }
    out.append(text, run, text.size() - run);
    out += '"';
}

// The text of a float, or an error for infinity and NaN, which JSON can't express.
Result<std::string> json_float(float value, std::string_view key) {
    if (!std::isfinite(value)) return make_error(fmt::format("{} is not a finite number", key));
    std::string text = fmt::format("{}", value);
    // Keeps the value recognisable as a real number: 207 is written as 207.0, while 0.49 and texts
    // with an exponent stay as they are.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// Pretty printing with two spaces per level, as the file is laid out.
class Writer {
public:
    // Open to the callers, which append each value themselves right after key() or element().
    std::string out;

    void begin_object() { out += "{"; first_.push_back(true); }
    void end_object() { close('}'); }
    void begin_array() { out += "["; first_.push_back(true); }
    void end_array() { close(']'); }

    // Starts a member of the object being written: the line, the key and ": ".
    void key(std::string_view name) {
        next_line();
        append_json_string(out, name);
        out += ": ";
    }
    // Starts an element of the list being written.
    void element() { next_line(); }

    // An empty list is "[]" on the member's line.
    template <class List, class Fn>
    void list(const List& items, Fn write_item) {
        // Handled apart so that no level is opened for a list without items.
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
    // One entry for each open container, true until its first member or element is written. Its
    // length is also the indent level.
    std::vector<bool> first_;

    void next_line() {
        // The comma belongs to the item before, so it is written only once another item follows,
        // and none trails the last. The second member of the outermost object gives a comma, a
        // line break and two spaces.
        if (!first_.back()) out += ",";
        first_.back() = false;
        out += "\n";
        out.append(2 * first_.size(), ' ');
    }

    void close(char bracket) {
        // Read before the pop, which removes it. After the pop the length is that of the enclosing
        // level, where the closing bracket has to line up.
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

// Either the whole text is read or an error comes back, never a partly filled record. The legacy
// github_users are still in the result; callers move them with migrate_legacy_github_users.
Result<Config> parse_config(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return make_error("byte-order mark");
    // The event parser takes a NUL byte for the end of the text; no JSON text holds one.
    if (const auto nul = bytes.find('\0'); nul != std::string_view::npos)
        return make_error(fmt::format("NUL byte at byte {}", nul));
    ConfigReader reader;
    // Whatever the parser or the storing of a value throws becomes an ordinary error, so a caller
    // needs to check the Result alone.
    try {
#ifdef QUORVANE_SIMDJSON
        // The document is parsed whole first, many times faster than by events; the reader's own
        // limit on nesting is the one met, the parser's stops a deeper text early.
        simdjson::dom::parser parser;
        if (const auto failed = parser.allocate(std::max<std::size_t>(bytes.size(), 64), kMaxDepth + 1))
            return make_error(simdjson::error_message(failed));
        simdjson::dom::element root;
        if (const auto failed = parser.parse(bytes.data(), bytes.size()).get(root))
            return make_error(failed == simdjson::DEPTH_ERROR ? "nesting too deep" : simdjson::error_message(failed));
        if (!replay(root, reader))
#else
        if (!json::sax_parse(bytes.data(), bytes.data() + bytes.size(), &reader))
#endif
            return make_error(reader.error.empty() ? std::string("unreadable") : std::move(reader.error));
    } catch (const std::exception& ex) {
        return make_error(ex.what());
    }
    // A member isn't moved on return by itself; without std::move the lists would be copied.
    return std::move(reader.config);
}

// Errors met on the way are noted and writing goes on to the end, where the text is dropped if
// there was one. With several, the last one noted is reported.
Result<std::string> format_config(const Config& c) {
    Writer w;
    std::optional<std::string> error;
    // A path's UTF-8 text, none when it has none.
    auto path_text = [&](const std::optional<std::string>& text) {
        // This leaves a key without a value in the output, which does no harm because the text is
        // then discarded.
        if (!text) error = std::string(invalid_path_error);
        else append_json_string(w.out, *text);
    };
    auto path_value = [&](const fs::path& path) { path_text(path_utf8(path)); };
    // Unlike a path, a plain string can't fail: invalid UTF-8 is replaced. In a path that would
    // name a different folder, so there it is an error.
    auto string_value = [&](const std::string& text) { append_json_string(w.out, text); };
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
    // Records are written in the object form, whichever form they were read from, and with every
    // member, even an empty folder.
    w.list(c.bookmarks, [&](const Bookmark& b) {
        w.begin_object();
        w.key("name");
        string_value(b.name);
        w.key("path");
        // A bookmark keeps its path as stored text and not as an fs::path, hence the separate
        // conversion; the error handling is the one used for tabs.
        path_text(path_text_utf8(b.path.native()));
        w.key("folder");
        string_value(b.folder);
        w.end_object();
    });
    w.key("folders");
    w.list(c.folders, string_value);
    w.key("github_users");
    // Comes out as [] once migrate_legacy_github_users has emptied the list.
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
    // 64 bits take both the std::size_t fields and the 32-bit diff_context.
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
    // The key is passed a second time for the error message, which names the field that isn't
    // finite.
    float_value(c.sidebar_width, "sidebar_width");
    w.key("history_fraction");
    float_value(c.history_fraction, "history_fraction");
    w.key("details_fraction");
    float_value(c.details_fraction, "details_fraction");
    w.end_object();
    // Has to come before the text is handed out, since after an error it isn't valid JSON.
    if (error) return make_error(*error);
    return std::move(w.out);
}

}  // namespace quorvane
