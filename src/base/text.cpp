/*
 * Checks, repairs, trims and changes the case of UTF-8 text. Decoding rests on sequence_length, so
 * validation, lossy decoding, trimming and lowering agree on what is valid and how far to step
 * over what is not. The lower-case mapping comes from two included tables, one of regular runs and
 * one of special forms, and append_upper searches the runs backwards. Functions that return string
 * views point into the caller's text, which must outlive them.
 */
#include "base/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace quorvane {

namespace {

// Length of the valid UTF-8 sequence at `i`, or 0 with `consumed` set to the length of the
// maximal invalid subpart to replace.
std::size_t sequence_length(const unsigned char* s, std::size_t size, std::size_t i, std::size_t& consumed) {
    unsigned char b = s[i];
    std::size_t need;
    // These bounds apply to the second byte only. E0 and F0 raise the lower one to exclude
    // overlong forms, ED lowers the upper one to exclude surrogates, and F4 lowers it to stay
    // within U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) need = 1;
    else if (b == 0xE0) need = 2, low = 0xA0;
    else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) need = 2;
    else if (b == 0xED) need = 2, high = 0x9F;
    else if (b == 0xF0) need = 3, low = 0x90;
    else if (b >= 0xF1 && b <= 0xF3) need = 3;
    else if (b == 0xF4) need = 3, high = 0x8F;
    else {
        // A stray continuation byte, C0, C1 or anything from F5 up can start no sequence and is
        // replaced alone.
        consumed = 1;
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        if (i + k >= size) {
            // A sequence cut off by the end counts as one error: E2 82 at the end gives consumed 2
            // and so a single replacement.
            consumed = k;
            return 0;
        }
        unsigned char c = s[i + k];
        unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
        if (c < lo || c > hi) {
            // The byte that does not fit is left for the next call, so in E2 41 the letter A
            // survives.
            consumed = k;
            return 0;
        }
    }
    return need + 1;
}

// Index of the first byte that is not plain ASCII, eight bytes at a time.
std::size_t ascii_prefix(const unsigned char* s, std::size_t size) {
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s + i, 8);
        // The mask tests the top bit of each byte, whatever the byte order. The loop after this
        // one finds the exact position within the word.
        if (word & 0x8080808080808080ull) break;
    }
    while (i < size && s[i] < 0x80) ++i;
    return i;
}

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Bytes before start are copied unchecked, so start must not lie beyond the first invalid
// position.
std::string decode_from(std::string_view bytes, std::size_t start) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    std::string out;
    // Only an estimate: one invalid byte grows into three, so the string may still have to grow.
    out.reserve(bytes.size() + 16);
    out.append(bytes.data(), start);
    std::size_t i = start;
    while (i < bytes.size()) {
        std::size_t consumed = 0;
        std::size_t length = sequence_length(s, bytes.size(), i, consumed);
        if (length) {
            out.append(bytes.data() + i, length);
            i += length;
        } else {
            out.append(replacement);
            i += consumed;
        }
    }
    return out;
}

// First invalid position, or the size when all is valid.
std::size_t first_invalid(std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Skips a run of ASCII, then checks one longer sequence, so mostly ASCII text is read a
        // word at a time.
        i += ascii_prefix(s + i, bytes.size() - i);
        if (i >= bytes.size()) break;
        std::size_t consumed = 0;
        std::size_t length = sequence_length(s, bytes.size(), i, consumed);
        if (!length) return i;
        i += length;
    }
    return bytes.size();
}

}  // namespace

// The index must be below the text's size. The length comes back as at least 1 even for invalid
// bytes, so a caller's loop always moves on.
char32_t decode_code_point(std::string_view text, std::size_t i, std::size_t& length) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t consumed = 0;
    length = sequence_length(s, text.size(), i, consumed);
    if (!length) {
        length = consumed;
        return 0xFFFD;
    }
    if (length == 1) return s[i];
    // The shift leaves the payload bits of the first byte. For E2 82 AC the length is 3 and the
    // mask 0x0F, giving 2, then 0x82, then 0x20AC.
    char32_t c = s[i] & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (s[i + k] & 0x3F);
    return c;
}

namespace {

// Length of the white space code point ending at `end` (exclusive), or 0.
std::size_t whitespace_before(std::string_view text, std::size_t end) {
    if (end == 0) return 0;
    unsigned char last = static_cast<unsigned char>(text[end - 1]);
    if (last < 0x80) return is_unicode_whitespace(last) ? 1 : 0;
    // Steps back over continuation bytes to the likely first byte, looking at four bytes at most,
    // the longest sequence.
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t length = 0;
    char32_t c = decode_code_point(text, start, length);
    // The sequence found must end exactly at the end; otherwise the last bytes are stray and
    // trimming stops there.
    if (start + length != end) return 0;
    return is_unicode_whitespace(c) ? length : 0;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) { return first_invalid(bytes) == bytes.size(); }

// Taking the string by value lets valid text be handed back without a copy; the overload for views
// has to make one.
std::string decode_utf8_lossy(std::string bytes) {
    std::size_t bad = first_invalid(bytes);
    if (bad == bytes.size()) return bytes;
    return decode_from(bytes, bad);
}

std::string decode_utf8_lossy(std::string_view bytes) {
    std::size_t bad = first_invalid(bytes);
    if (bad == bytes.size()) return std::string(bytes);
    return decode_from(bytes, bad);
}

bool is_unicode_whitespace(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
        case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            // U+200B, the zero width space, lies just past this range and is not trimmed.
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::string_view trim_start_whitespace(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = 0;
        char32_t c = decode_code_point(text, i, length);
        if (!is_unicode_whitespace(c)) break;
        i += length;
    }
    return text.substr(i);
}

std::string_view trim_end_whitespace(std::string_view text) {
    std::size_t end = text.size();
    while (std::size_t length = whitespace_before(text, end)) end -= length;
    return text.substr(0, end);
}

std::string_view trim_whitespace(std::string_view text) { return trim_end_whitespace(trim_start_whitespace(text)); }

bool is_control_character(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

namespace {
constexpr std::string_view kAsciiBlanks = " \t\n\v\f\r";
}  // namespace

std::string_view trim_ascii_whitespace(std::string_view text) {
    const auto first = text.find_first_not_of(kAsciiBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kAsciiBlanks) - first + 1);
}

std::string_view trim_end_ascii_whitespace(std::string_view text) {
    const auto last = text.find_last_not_of(kAsciiBlanks);
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for_each_line(text, [&](std::string_view line) { lines.push_back(line); });
    return lines;
}

// The code point must be at most U+10FFFF and no surrogate; path_lossy_text replaces lone
// surrogates before it calls this. U+20AC, for instance, is written as E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace {

// Each stride-th code point from first to last gets its lower form by adding delta. With first
// 0x100, last 0x12E, delta 1 and stride 2, 0x102 becomes 0x103 and 0x101 stays.
struct LowerRun {
    char32_t first;
    char32_t last;
    int delta;
    int stride;
};

// The lower form is text because it may take more than one code point, which a delta cannot
// express.
struct LowerSpecial {
    char32_t code;
    std::string_view utf8;
};

#include "base/lower_case_table.inc"

const LowerSpecial* special_lower(char32_t c) {
    // The binary search needs the special forms sorted by code.
    auto it = std::lower_bound(std::begin(lower_specials), std::end(lower_specials), c,
                               [](const LowerSpecial& special, char32_t value) { return special.code < value; });
    return it != std::end(lower_specials) && it->code == c ? &*it : nullptr;
}

}  // namespace

char32_t lower_code_point(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    // Finds the first run starting after c; the run before it is the only one tried. The runs must
    // therefore be sorted by first.
    auto it = std::upper_bound(std::begin(lower_runs), std::end(lower_runs), c,
                               [](char32_t value, const LowerRun& run) { return value < run.first; });
    if (it == std::begin(lower_runs)) return c;
    const LowerRun& run = *std::prev(it);
    if (c > run.last || (c - run.first) % static_cast<char32_t>(run.stride) != 0) return c;
    // The sum is signed because a delta can be negative.
    return static_cast<char32_t>(static_cast<int>(c) + run.delta);
}

void append_lower(std::string& out, char32_t c) {
    if (c < 0x80) {
        // ASCII is settled first, then the special forms, which take precedence over the runs.
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    } else if (const LowerSpecial* special = special_lower(c)) {
        out += special->utf8;
    } else {
        append_utf8(out, lower_code_point(c));
    }
}

void append_upper(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
        return;
    }
    // The sharp s becomes two letters, which no run can express.
    if (c == U'\u00DF') {
        out += "SS";
        return;
    }
    for (const LowerRun& run : lower_runs) {
        // Undoes the delta to find the code point that would lower to c. Signed arithmetic keeps a
        // result below zero from wrapping into a valid-looking value. The first run that fits
        // wins.
        const long long source = static_cast<long long>(c) - run.delta;
        if (source < run.first || source > run.last) continue;
        if ((static_cast<char32_t>(source) - run.first) % static_cast<char32_t>(run.stride) != 0) continue;
        append_utf8(out, static_cast<char32_t>(source));
        return;
    }
    append_utf8(out, c);
}

// Invalid bytes come out as U+FFFD and some letters change length, so positions in the result need
// not match those in the input.
std::string to_lower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char b = text[i];
        if (static_cast<unsigned char>(b) < 0x80) {
            out += b >= 'A' && b <= 'Z' ? static_cast<char>(b + ('a' - 'A')) : b;
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t c = decode_code_point(text, i, length);
        i += length;
        append_lower(out, c);
    }
    return out;
}

std::string percent_encode(std::string_view text, std::string_view kept) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Unsigned, since a negative char would give a negative index into the hex digits.
        auto b = static_cast<unsigned char>(ch);
        bool alnum = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
        // Non-ASCII bytes are encoded even when listed in kept: C3 A9 becomes "%C3%A9". A percent
        // sign not in kept is encoded too, so encoding twice changes the text again.
        if (alnum || (b < 0x80 && kept.find(ch) != std::string_view::npos)) {
            out += ch;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        }
    }
    return out;
}

}  // namespace quorvane
