#include "engine/url_credentials.h"

#include <optional>

namespace quorvane {

namespace {

constexpr std::string_view kMask = "***";

struct Span {
    std::size_t start = 0;
    std::size_t length = 0;
};

// Where the user information of the first URL lies: between "://" and the last "@" of the
// authority, which ends at the first "/", "?" or "#".
std::optional<Span> userinfo(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::nullopt;
    const std::size_t start = scheme + 3;
    std::size_t end = url.find_first_of("/?#", start);
    if (end == std::string_view::npos) end = url.size();
    const std::size_t at = url.substr(start, end - start).rfind('@');
    if (at == std::string_view::npos || at == 0) return std::nullopt;
    return Span{start, at};
}

std::string replace_span(std::string_view text, Span span, std::string_view with) {
    std::string out(text.substr(0, span.start));
    out.append(with);
    out.append(text.substr(span.start + span.length));
    return out;
}

}  // namespace

std::string mask_url_credentials(std::string_view url) {
    const auto span = userinfo(url);
    return span ? replace_span(url, *span, kMask) : std::string(url);
}

std::string unmask_url_credentials(std::string_view shown, std::string_view stored) {
    const auto hidden = userinfo(shown);
    const auto kept = userinfo(stored);
    if (!hidden || !kept || shown.substr(hidden->start, hidden->length) != kMask) return std::string(shown);
    return replace_span(shown, *hidden, stored.substr(kept->start, kept->length));
}

}  // namespace quorvane
