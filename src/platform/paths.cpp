/*
 * Rebuilds a path from its parts, with one version for POSIX and one for Windows. Both set aside
 * the root, skip runs of separators and append the kept parts with single separators. The Windows
 * version first splits off a drive, share or device prefix, which it copies unchanged.
 */
#include "platform/paths.h"

#include <string>
#include <vector>

namespace quorvane::platform {

#ifndef _WIN32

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
        if (i >= text.size()) break;
        std::size_t end = text.find('/', i);
        if (end == std::string::npos) end = text.size();
        std::string_view part(text.data() + i, end - i);
        // "./a/./b/" becomes "./a/b", while "/./a" becomes "/a": only a leading "." of a relative
        // path is kept.
        bool keep = part != "." || (first && !rooted);
        if (keep) {
            // After the root the output already ends in "/", so no second one is added.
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
        if (text.size() >= 4 && (text[2] == L'?' || text[2] == L'.') && separator(text[3])) start = 4;
        // A share prefix spans two parts, server and share; a device prefix spans one.
        // "\\srv\share\x" gives the prefix "\\srv\share" and leaves "\x", and "\\?\C:\x" gives
        // "\\?\C:".
        std::size_t parts = (start == 2) ? 2 : 1;
        std::size_t j = start;
        for (std::size_t p = 0; p < parts && j <= text.size(); ++p) {
            while (j < text.size() && !separator(text[j])) ++j;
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
        bool keep = part != L"." || (first && !rooted && prefix.empty());
        if (keep) {
            // "C:a" is relative to the current folder of drive C, so adding a separator would
            // change its meaning to "C:\a".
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

}  // namespace quorvane::platform
