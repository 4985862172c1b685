/*
 * Normalises, converts and compares paths by their text alone. Native text is bytes on POSIX and
 * wide characters on Windows, so most functions have two bodies, and the Windows ones go through
 * path_bytes to reach the shared code. A comparison runs in two stages: a scan without allocation
 * rejects most unequal pairs, then split_path breaks both texts into components for the exact
 * answer. path_identity_text uses the character rules of that scan, which is why equal paths share
 * one identity text.
 */
#include "base/paths.h"

#include <optional>
#include <string_view>

#include "base/text.h"

#include <string>
#include <vector>

namespace quorvane {

#ifndef _WIN32

// Copies the parts one by one, putting a single separator between them: "/a//./b/" becomes "/a/b",
// "./a/." becomes "./a", and an empty path stays empty.
std::filesystem::path normalize_path_lexically(const std::filesystem::path& path) {
    const std::string& text = path.native();
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    bool rooted = !text.empty() && text[0] == '/';
    if (rooted) out.push_back('/');
    bool first = true;
    while (i < text.size()) {
        while (i < text.size() && text[i] == '/') ++i;
        // Trailing separators end the loop here, before one can be added to the output.
        if (i >= text.size()) break;
        std::size_t end = text.find('/', i);
        if (end == std::string::npos) end = text.size();
        std::string_view part(text.data() + i, end - i);
        bool keep = part != "." || (first && !rooted);
        if (keep) {
            // After the root the output already ends in a separator, so "/a" does not become
            // "//a".
            if (!out.empty() && out.back() != '/') out += '/';
            out += part;
        }
        first = false;
        i = end;
    }
    return std::filesystem::path(out);
}

#else

std::filesystem::path normalize_path_lexically(const std::filesystem::path& path) {
    std::wstring text = path.native();
    auto separator = [](wchar_t c) { return c == L'/' || c == L'\\'; };
    std::wstring prefix;
    std::size_t i = 0;
    if (text.size() >= 2 && separator(text[0]) && separator(text[1])) {
        // \\?\, \\.\ or \\server\share
        std::size_t start = 2;
        // A verbatim or device prefix takes one part after its four characters, as in \\?\C: while
        // a share takes two, the server and the share name.
        if (text.size() >= 4 && (text[2] == L'?' || text[2] == L'.') && separator(text[3])) start = 4;
        std::size_t parts = (start == 2) ? 2 : 1;
        std::size_t j = start;
        for (std::size_t p = 0; p < parts && j <= text.size(); ++p) {
            while (j < text.size() && !separator(text[j])) ++j;
            // Steps over the separator between server and share only. The one after the share
            // stays in the text, where it marks the path as rooted.
            if (p + 1 < parts && j < text.size()) ++j;
        }
        prefix = text.substr(0, j);
        i = j;
    } else if (text.size() >= 2 && text[1] == L':') {
        prefix = text.substr(0, 2);
        i = 2;
    }
    bool rooted = i < text.size() && separator(text[i]);
    std::wstring out = prefix;
    if (rooted) out += L'\\';
    bool first = true;
    while (i < text.size()) {
        while (i < text.size() && separator(text[i])) ++i;
        if (i >= text.size()) break;
        std::size_t end = i;
        while (end < text.size() && !separator(text[end])) ++end;
        std::wstring part = text.substr(i, end - i);
        // A "." is dropped after a drive even without a root, so "C:.\a" becomes "C:a".
        bool keep = part != L"." || (first && !rooted && prefix.empty());
        if (keep) {
            // "C:a" is relative to the drive's current directory; a separator added after the bare
            // drive would turn it into the rooted "C:\a".
            bool bare_drive = out.size() == 2 && out[1] == L':';
            if (!out.empty() && out.back() != L'\\' && !bare_drive) out += L'\\';
            out += part;
        }
        first = false;
        i = end;
    }
    return std::filesystem::path(out);
}

#endif

namespace fs = std::filesystem;

// The path's bytes: the native bytes on POSIX, UTF-8 on Windows; none when not convertible.
std::optional<std::string> path_bytes(const fs::path& path) {
    // The conversion may throw on a Windows name with no UTF-8 form; the caller then gets none
    // instead of an exception.
    try {
        auto text = path.u8string();
        return std::string(text.begin(), text.end());
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::string> path_utf8(const fs::path& path) {
    auto bytes = path_bytes(path);
    // POSIX names can hold any bytes, so having bytes does not yet mean having UTF-8.
    if (!bytes || !is_valid_utf8(*bytes)) return std::nullopt;
    return bytes;
}

std::string path_lossy_text(const fs::path& path) {
    auto bytes = path_bytes(path);
    if (bytes) return decode_utf8_lossy(*bytes);
#ifdef _WIN32
    // A Windows name may hold a surrogate without its pair, which no UTF-8 text can: it is shown
    // as U+FFFD and every other character as it is.
    std::string out;
    const std::wstring& wide = path.native();
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair into one code point: D83D and DE00 give 0x10000 + 0xF400 +
            // 0x200 = 0x1F600. The extra step of i skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        append_utf8(out, c);
    }
    return out;
#else
    return std::string();
#endif
}

fs::path path_from_utf8(std::string_view text) {
#ifndef _WIN32
    return fs::path(std::string(text));  // the native bytes
#else
    // The char8_t string tells the path constructor that the text is UTF-8; plain char would be
    // read in the system's narrow encoding.
    return fs::path(std::u8string(text.begin(), text.end()));
#endif
}

std::optional<std::string> path_text_utf8(const PathText& text) {
#ifndef _WIN32
    if (!is_valid_utf8(text)) return std::nullopt;
    return text;
#else
    return path_utf8(fs::path(text));
#endif
}

std::string path_text_lossy(const PathText& text) {
#ifndef _WIN32
    return decode_utf8_lossy(std::string_view(text));
#else
    return path_lossy_text(fs::path(text));
#endif
}

PathText path_text_from_utf8(std::string text) {
#ifndef _WIN32
    return text;  // the native bytes
#else
    return path_from_utf8(text).native();
#endif
}

namespace {

// The kind takes part in the comparison, so \\?\C:\a and C:\a are different paths.
enum class PrefixKind { None, Verbatim, VerbatimUnc, VerbatimDisk, DeviceNs, Unc, Disk };

// The parts are views into the text given to split_path, which must outlive this object. Parts
// compare with case; only the drive letter is folded, when it is stored in prefix_text.
struct PathComponents {
    PrefixKind prefix = PrefixKind::None;
    std::string prefix_text;  // drive letters in upper case
    bool has_root = false;
    std::vector<std::string_view> parts;

    bool operator==(const PathComponents&) const = default;
};

bool is_separator(char ch) { return ch == '/' || ch == '\\'; }

bool is_ascii_letter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

char upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch; }

// Applies the same prefix and separator rules on every platform, so on POSIX too a backslash
// separates and "c:" is a drive. For example, c:\a\.\b gives a Disk prefix "C", a root and the
// parts a and b.
PathComponents split_path(std::string_view text) {
    PathComponents out;
    bool verbatim = false;
    auto take_until = [&](std::string_view& rest, bool backslash_only) {
        std::size_t end = 0;
        while (end < rest.size() && !(backslash_only ? rest[end] == '\\' : is_separator(rest[end]))) ++end;
        std::string_view part = rest.substr(0, end);
        // The separator is consumed with the part. The minimum keeps the removal in range when the
        // text ends without one.
        rest.remove_prefix(std::min(end + 1, rest.size()));
        return part;
    };
    std::string_view rest = text;
    if (rest.substr(0, 4) == "\\\\?\\") {
        verbatim = true;
        rest.remove_prefix(4);
        if (rest.substr(0, 4) == "UNC\\") {
            rest.remove_prefix(4);
            out.prefix = PrefixKind::VerbatimUnc;
            out.prefix_text = std::string(take_until(rest, true));
            out.prefix_text += '\\';
            out.prefix_text += take_until(rest, true);
            out.has_root = true;
        } else if (rest.size() >= 2 && is_ascii_letter(rest[0]) && rest[1] == ':') {
            out.prefix = PrefixKind::VerbatimDisk;
            out.prefix_text = std::string(1, upper(rest[0]));
            rest.remove_prefix(2);
        } else {
            out.prefix = PrefixKind::Verbatim;
            out.prefix_text = std::string(take_until(rest, true));
            out.has_root = true;
        }
    } else if (rest.size() >= 4 && is_separator(rest[0]) && is_separator(rest[1]) && rest[2] == '.' &&
               is_separator(rest[3])) {
        rest.remove_prefix(4);
        out.prefix = PrefixKind::DeviceNs;
        out.prefix_text = std::string(take_until(rest, false));
        out.has_root = true;
    } else if (rest.size() >= 3 && is_separator(rest[0]) && is_separator(rest[1]) && !is_separator(rest[2])) {
        rest.remove_prefix(2);
        out.prefix = PrefixKind::Unc;
        out.prefix_text = std::string(take_until(rest, false));
        out.prefix_text += '\\';
        out.prefix_text += take_until(rest, false);
        // A share always counts as rooted, so \\server\share equals the same text with a trailing
        // separator.
        out.has_root = true;
    } else if (rest.size() >= 2 && is_ascii_letter(rest[0]) && rest[1] == ':') {
        out.prefix = PrefixKind::Disk;
        out.prefix_text = std::string(1, upper(rest[0]));
        rest.remove_prefix(2);
    }
    auto separates = [verbatim](char ch) { return verbatim ? ch == '\\' : is_separator(ch); };
    // The other prefixes have set their root already. With a drive it depends on the text: "C:a"
    // has none and "C:\a" has one, which keeps them unequal.
    if (out.prefix == PrefixKind::None || out.prefix == PrefixKind::Disk || out.prefix == PrefixKind::VerbatimDisk) {
        if (!rest.empty() && separates(rest[0])) out.has_root = true;
    }
    bool first = true;
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !separates(rest[end])) ++end;
        std::string_view part = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // Empty parts come from repeated separators and from the root separator, which is still in
        // the text at this point.
        if (part.empty()) continue;
        // A "." that opens a relative path is kept, so "./a" and "a" differ, while "a/./b" equals
        // "a/b". Verbatim paths keep each "." they hold.
        bool leading = first && out.prefix == PrefixKind::None && !out.has_root;
        first = false;
        if (part == "." && !leading && !verbatim) continue;
        out.parts.push_back(part);
    }
    return out;
}

}  // namespace

namespace {

// What a path's identity leaves out and how it compares letters (see path_identity_text).
bool skipped_in_identity(char ch) { return ch == '/' || ch == '\\' || ch == '.'; }
// Only drive letters need folding; folding the rest merely lets more unequal pairs through to
// split_path, and never rejects an equal one.
char lower_in_identity(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch; }

// Whether two path texts can have equal components: the same characters once separators and
// dots are left out, ASCII letters without case. Costs no allocation, and most different paths
// differ within their first characters.
bool may_be_equal_paths(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (true) {
        while (i < a.size() && skipped_in_identity(a[i])) ++i;
        while (j < b.size() && skipped_in_identity(b[j])) ++j;
        // Both sides have passed their skipped characters by now, so trailing separators and dots
        // do not count as a difference.
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        if (lower_in_identity(a[i]) != lower_in_identity(b[j])) return false;
        ++i;
        ++j;
    }
}

bool text_paths_equal(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // The order matters for cost: split_path allocates, and runs only for pairs the scan could not
    // tell apart.
    return may_be_equal_paths(a, b) && split_path(a) == split_path(b);
}

}  // namespace

bool paths_equal(const fs::path& a, const fs::path& b) {
#ifndef _WIN32
    return text_paths_equal(a.native(), b.native());
#else
    auto text_a = path_bytes(a);
    auto text_b = path_bytes(b);
    // Without UTF-8 for both sides there is no text to split, so the path objects' own equality
    // decides.
    if (!text_a || !text_b) return a == b;
    return text_paths_equal(*text_a, *text_b);
#endif
}

bool paths_equal(const PathText& a, const fs::path& b) {
#ifndef _WIN32
    return text_paths_equal(a, b.native());
#else
    return paths_equal(fs::path(a), b);
#endif
}

bool paths_equal(const PathText& a, const PathText& b) {
#ifndef _WIN32
    return text_paths_equal(a, b);
#else
    return paths_equal(fs::path(a), fs::path(b));
#endif
}

// Meant as a lookup key that still needs paths_equal to confirm a hit: "a.b/c" and "ab/C" both
// give "abc". A root alone gives an empty text. Its rules must stay those of may_be_equal_paths,
// or equal paths could get different keys.
std::string path_identity_text(const PathText& path) {
#ifndef _WIN32
    const std::string_view text = path;
#else
    // Paths without a UTF-8 form compare as path objects: they share one text here.
    const std::optional<std::string> bytes = path_bytes(fs::path(path));
    if (!bytes) return std::string(1, '\0');
    const std::string_view text = *bytes;
#endif
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
        if (!skipped_in_identity(ch)) out += lower_in_identity(ch);
    return out;
}

std::string path_display_name(const fs::path& path) {
    auto text = path_bytes(path);
    if (!text) return path_lossy_text(path);
    // Splitting comes before decoding, which is possible because separators are ASCII and never
    // occur inside a multi-byte UTF-8 sequence. The parts point into text, so it must stay alive
    // until the return.
    PathComponents components = split_path(*text);
    if (components.parts.empty() || components.parts.back() == ".." || components.parts.back() == ".")
        return decode_utf8_lossy(*text);
    return decode_utf8_lossy(components.parts.back());
}

}  // namespace quorvane
