/*
 * Hides the user information of a remote address for an edit field and decides, from the text that
 * comes back, whether to keep the stored address, store the typed one or refuse.
 */
#include "engine/url.h"

#include "base/text.h"
#include "engine/runner.h"

namespace quorvane {

namespace {

constexpr std::string_view kMask = "***";

// True when the address's user information is exactly the mask.
bool keeps_mask(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return false;
    const std::string_view rest = url.substr(scheme + 3);
    const std::string_view authority = rest.substr(0, rest.find('/'));
    const std::size_t at = authority.rfind('@');
    return at != std::string_view::npos && authority.substr(0, at) == kMask;
}

}  // namespace

std::string mask_url_credentials(std::string_view url) { return redact_credentials(url); }

Result<std::optional<std::string>> restore_url_credentials(std::string_view edited, std::string_view stored) {
    const std::string_view typed = trim_whitespace(edited);
    // This comes before the mask test: an untouched field also holds "***@" but must mean "no
    // change", not an error.
    if (typed == mask_url_credentials(stored)) return std::optional<std::string>();
    if (keeps_mask(typed))
        return make_error("Digite de novo o usuário e a senha do endereço, ou apague o \"***@\".");
    return std::optional<std::string>(std::string(typed));
}

}  // namespace quorvane
