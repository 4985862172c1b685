#pragma once
// Small text helpers shared by every room: UTF-8 decoding with replacement, Unicode white space,
// full Unicode lower case, and splitting git's output into lines.
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// True when every byte sequence of `bytes` is valid UTF-8.
bool is_valid_utf8(std::string_view bytes);

// Every byte as "%XX" (upper-case hex) except ASCII letters, digits and the ASCII characters of
// `kept`.
std::string percent_encode(std::string_view text, std::string_view kept);

// The bytes as UTF-8 text with every invalid sequence replaced by U+FFFD (each maximal invalid
// subpart gives one replacement character). Valid input is moved through without a copy.
std::string decode_utf8_lossy(std::string bytes);
std::string decode_utf8_lossy(std::string_view bytes);

// The code point at byte `i` and its length in bytes; an invalid sequence gives U+FFFD with the
// length of its maximal invalid subpart.
char32_t decode_code_point(std::string_view text, std::size_t i, std::size_t& length);

// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t c);

// Unicode white space (the White_Space property), for one code point.
bool is_unicode_whitespace(char32_t c);
// The C0 and C1 control characters and DEL.
bool is_control_character(char32_t c);

// The text without leading and/or trailing Unicode white space.
std::string_view trim_whitespace(std::string_view text);
std::string_view trim_start_whitespace(std::string_view text);
std::string_view trim_end_whitespace(std::string_view text);
// The text without leading and trailing ASCII white space (space, \t, \n, \v, \f, \r) only.
std::string_view trim_ascii_whitespace(std::string_view text);
std::string_view trim_end_ascii_whitespace(std::string_view text);

// Full Unicode lower case: the simple mappings of the Unicode Character Database plus the
// unconditional special ones (U+0130 gives "i\u0307"); nothing depends on locale or context, so
// a final sigma stays σ. Every filter and sort key that ignores case goes through here, so they
// all agree on which code points fold.
std::string to_lower(std::string_view text);  // invalid UTF-8 becomes U+FFFD
void append_lower(std::string& out, char32_t c);
// The simple (one code point) mapping; U+0130 gives U+0069 here.
char32_t lower_code_point(char32_t c);

// Upper case of one code point: the lowest code point that the simple lower-case mapping takes to
// it, and "SS" for "ß"; a code point without one is kept.
void append_upper(std::string& out, char32_t c);

// Lines of git output: split at "\n", a "\r" before it removed, no empty last line after a final
// "\n". The views point into `text`.
std::vector<std::string_view> split_lines(std::string_view text);

// Calls fn(line) for each line as split_lines gives them, without building a list.
template <class Fn>
void for_each_line(std::string_view text, Fn&& fn) {
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        fn(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}


}  // namespace quorvane
