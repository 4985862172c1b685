/*
 * Finds user parts in free text and swaps them for the mask, or puts a stored one back. Both
 * public functions rely on user_part for the position, so they agree on what counts as a user
 * part.
 */
#include "engine/url_credentials.h"

#include <optional>

#include "base/text.h"

namespace quorvane {

namespace {

constexpr std::string_view kMask = "***";
constexpr std::string_view kScheme = "://";

struct Span {
    std::size_t start = 0;
    std::size_t length = 0;
};

// Where the address that begins at `start` ends: at white space, a control character or the end.
std::size_t address_end(std::string_view text, std::size_t start) {
    std::size_t end = start;
    while (end < text.size()) {
        std::size_t length = 1;
        const char32_t c = decode_code_point(text, end, length);
        if (is_unicode_whitespace(c) || is_control_character(c)) break;
        end += length;
    }
    return end;
}

// The user part of the first address at or after `from`: from its "://" to its last "@".
std::optional<Span> user_part(std::string_view text, std::size_t from = 0) {
    for (;;) {
        const std::size_t scheme = text.find(kScheme, from);
        if (scheme == std::string_view::npos) return std::nullopt;
        const std::size_t start = scheme + kScheme.size();
        const std::size_t end = address_end(text, start);
        const std::size_t at = text.substr(start, end - start).rfind('@');
        if (at != std::string_view::npos && at != 0) return Span{start, at};
        from = start;
    }
}

}  // namespace

std::string redact_credentials(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (const auto span = user_part(text, pos)) {
        out.append(text.substr(pos, span->start - pos));
        out.append(kMask);
        // The next piece begins at the "@" itself, so it is copied with the text that follows the
        // mask.
        pos = span->start + span->length;
    }
    out.append(text.substr(pos));
    return out;
}

std::string unmask_url_credentials(std::string_view shown, std::string_view stored) {
    const auto hidden = user_part(shown);
    const auto kept = user_part(stored);
    // User information typed by hand stays as it is; only an exact mask is replaced.
    if (!hidden || !kept || shown.substr(hidden->start, hidden->length) != kMask) return std::string(shown);
    std::string out(shown.substr(0, hidden->start));
    out.append(stored.substr(kept->start, kept->length));
    out.append(shown.substr(hidden->start + hidden->length));
    return out;
}

}  // namespace quorvane
