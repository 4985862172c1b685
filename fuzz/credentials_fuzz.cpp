// Credential masking: an address whose user part holds any characters but white space and
// control characters, anywhere in a text, never shows that user part; the form's round trip
// puts it back whole.
#include <string>
#include <vector>

#include "base/text.h"
#include "engine/url_credentials.h"
#include "fuzz.h"

using namespace quorvane;

namespace {

// The input's fields, split at NUL bytes.
std::vector<std::string_view> fields(std::string_view text, std::size_t count) {
    std::vector<std::string_view> out;
    while (out.size() + 1 < count) {
        const std::size_t nul = text.find('\0');
        if (nul == std::string_view::npos) break;
        out.push_back(text.substr(0, nul));
        text.remove_prefix(nul + 1);
    }
    out.push_back(text);
    out.resize(count);
    return out;
}

// The text without white space, control characters and the bytes in `also` (again until none
// is left, since taking bytes out can join others into such a character).
std::string address_characters(std::string_view text, std::string_view also = {});

std::string address_characters_once(std::string_view text, std::string_view also) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        const char32_t c = decode_code_point(text, i, length);
        if (!is_unicode_whitespace(c) && !is_control_character(c) && (length > 1 || also.find(text[i]) == std::string_view::npos))
            out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

std::string address_characters(std::string_view text, std::string_view also) {
    std::string out = address_characters_once(text, also);
    for (std::string again = address_characters_once(out, also); again != out; again = address_characters_once(out, also))
        out = std::move(again);
    return out;
}

std::string host_characters(std::string_view text) {
    std::string out;
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':') out.push_back(c);
    return out.empty() ? "h" : out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fields(fuzz::as_text(data, size), 5);
    const std::string secret = address_characters(parts[1]);
    if (secret.empty()) return 0;
    const std::string host = host_characters(parts[2]);
    std::string path = address_characters(parts[3], "@");
    if (!path.empty() && path.front() != '/') path.insert(0, "/");
    const std::string address = "https://" + secret + "@" + host + path;
    const std::string prefix(parts[0]);
    const std::string suffix(parts[4]);
    const std::string text = prefix + " " + address + " " + suffix;

    const std::string shown = redact_credentials(text);
    // The secret may also stand in the rest of the text, or come from the mask itself.
    const std::string expected = redact_credentials(prefix) + " https://***@" + host + path + " " + redact_credentials(suffix);
    if (expected.find(secret) == std::string::npos)
        fuzz::require(shown.find(secret) == std::string::npos, "the user part of an address is shown");
    fuzz::require(shown == expected, "the mask covers exactly the user part");

    const std::string masked = redact_credentials(address);
    fuzz::require(masked == "https://***@" + host + path, "one address loses exactly its user part");
    fuzz::require(unmask_url_credentials(masked, address) == address, "the stored user part comes back whole");
    return 0;
}
