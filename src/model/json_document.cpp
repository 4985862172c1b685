/*
 * Parses JSON text into one flat array of nodes in document order and reads values back by node
 * index. A scalar takes one node; a container's node is followed by its descendants and stores the
 * index just past them, so a whole subtree is skipped in one step. Numbers and strings without
 * escapes stay ranges of the source, while strings with escapes are decoded into one shared
 * buffer. JsonParser fills the document in a single pass, and JsonValue and its iterator only read
 * it.
 */
#include "model/json_document.h"

#include <limits>

#include <fmt/format.h>

#include "base/text.h"

namespace quorvane {

namespace {

// Thrown by JsonParser::fail to leave the recursion from any depth, and turned into an error
// result in JsonDocument::parse.
struct ParseFailure {
    std::string why;
};

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the UTF-8 sequence at the start of `rest` (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 when it is not one.
std::size_t utf8_sequence_length(std::string_view rest) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(rest[i]); };
    // Tests the length before reading, so a sequence cut off by the end of the text counts as
    // invalid.
    const auto in = [&](std::size_t i, unsigned lo, unsigned hi) { return i < rest.size() && byte(i) >= lo && byte(i) <= hi; };
    const unsigned lead = byte(0);
    if (lead < 0x80) return 1;
    // C0 and C1 are refused as leads because they could only start overlong forms of ASCII
    // characters.
    if (lead >= 0xC2 && lead <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // The second byte has a narrower range after two leads: E0 followed by less than A0 would
        // be overlong, and ED followed by more than 9F would be a surrogate.
        const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80, hi = lead == 0xED ? 0x9F : 0xBF;
        return in(1, lo, hi) && in(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // F0 followed by less than 90 would be overlong, and F4 followed by more than 8F would
        // pass U+10FFFF.
        const unsigned lo = lead == 0xF0 ? 0x90 : 0x80, hi = lead == 0xF4 ? 0x8F : 0xBF;
        return in(1, lo, hi) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// A recursive descent parser. Each value method expects at_ on the value's first character and
// leaves it just past the last one; blanks between tokens are skipped by the callers. Nodes are
// appended in the order in which values begin.
class JsonParser {
public:
    JsonParser(JsonDocument& document, std::string_view text, std::size_t max_depth)
        : doc_(document), text_(text), max_depth_(max_depth) {}

    void parse() {
        doc_.source_ = text_;
        // Room for the values of a usual file; a denser one grows the array.
        doc_.nodes_.reserve(text_.size() / 6 + 1);
        skip_space();
        value(0);
        skip_space();
        if (at_ < text_.size()) fail("text after the value");
    }

private:
    using Node = JsonDocument::Node;
    using Kind = JsonDocument::Kind;

    JsonDocument& doc_;
    std::string_view text_;
    std::size_t max_depth_;
    std::size_t at_ = 0;

    [[noreturn]] void fail(std::string_view what) const { throw ParseFailure{fmt::format("{} at byte {}", what, at_)}; }

    void skip_space() {
        while (at_ < text_.size() && is_json_space(text_[at_])) ++at_;
    }

    // The '\0' stands for the end of the text, but a real NUL byte looks the same, so the error
    // texts compare at_ with the size instead.
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

    void expect(char c, std::string_view what) {
        if (peek() != c) fail(at_ < text_.size() ? fmt::format("expected {}", what) : "unexpected end");
        ++at_;
    }

    // The meaning of first and last depends on the kind: offset and length for strings and
    // numbers, child count and end index for containers. The casts cannot lose bits, because
    // parse() limits the text length and neither nodes nor decoded bytes outnumber the source
    // bytes. It returns an index, since a reference would not survive the array growing.
    std::uint32_t add(Kind kind, std::size_t first, std::size_t last) {
        doc_.nodes_.push_back(Node{kind, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last)});
        return static_cast<std::uint32_t>(doc_.nodes_.size() - 1);
    }

    void value(std::size_t depth) {
        switch (peek()) {
            case '{': return container(depth, true);
            case '[': return container(depth, false);
            case '"': return string();
            case 't': return literal("true", Kind::True);
            case 'f': return literal("false", Kind::False);
            case 'n': return literal("null", Kind::Null);
            default:
                if (peek() == '-' || is_digit(peek())) return number();
                fail(at_ < text_.size() ? "expected a value" : "unexpected end");
        }
    }

    // Checks the word but not what follows it: in "truex" the literal is accepted, and the caller
    // then fails with "text after the value at byte 4".
    void literal(std::string_view word, Kind kind) {
        if (text_.substr(at_, word.size()) != word) fail("expected a value");
        at_ += word.size();
        add(kind, 0, 0);
    }

    void digits() {
        if (!is_digit(peek())) fail("expected a digit");
        while (is_digit(peek())) ++at_;
    }

    void number() {
        const std::size_t start = at_;
        if (peek() == '-') ++at_;
        // A leading zero ends the integer part, as JSON requires. "012" is read as "0", and the
        // caller then stops at the "1".
        if (peek() == '0')
            ++at_;
        else
            digits();
        if (peek() == '.') {
            ++at_;
            digits();
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (peek() == '+' || peek() == '-') ++at_;
            digits();
        }
        // Only the form was checked; the digits stay as text, so no range or precision is lost
        // here.
        add(Kind::Number, start, at_ - start);
    }

    // The position moves only after all four digits are valid, so an error names the first one.
    // "00e9" goes 0, 0, 14, 14 * 16 + 9 = 233.
    char32_t hex4() {
        if (at_ + 4 > text_.size()) fail("unfinished escape");
        char32_t code = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hex_value(text_[at_ + static_cast<std::size_t>(i)]);
            if (digit < 0) fail("bad \\u escape");
            code = code * 16 + static_cast<char32_t>(digit);
        }
        at_ += 4;
        return code;
    }

    void string() {
        ++at_;  // the opening quote
        const std::size_t start = at_;
        // Plain run: no escape, no control character, valid UTF-8.
        while (at_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                add(Kind::SourceString, start, at_ - start);
                ++at_;
                return;
            }
            if (c == '\\') break;
            if (c < 0x20) fail("control character in a string");
            if (c < 0x80) {
                ++at_;
                continue;
            }
            const std::size_t n = utf8_sequence_length(text_.substr(at_));
            if (n == 0) fail("invalid UTF-8 in a string");
            at_ += n;
        }
        if (at_ >= text_.size()) fail("unfinished string");
        // The scanned part is not lost: start still marks its beginning, and escaped_string copies
        // it before decoding on.
        escaped_string(start);
    }

    // The rest of a string from its first backslash, decoded after the strings decoded before.
    void escaped_string(std::size_t start) {
        std::string& out = doc_.decoded_;
        // Decoded strings lie end to end in one buffer, so a node stores an offset, which stays
        // right when the buffer is reallocated. For ab\n in quotes, "ab" is copied first, the
        // newline is added and the node gets length 3.
        const std::size_t offset = out.size();
        out.append(text_.substr(start, at_ - start));
        while (true) {
            if (at_ >= text_.size()) fail("unfinished string");
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                break;
            }
            if (c < 0x20) fail("control character in a string");
            if (c != '\\') {
                const std::size_t n = c < 0x80 ? 1 : utf8_sequence_length(text_.substr(at_));
                if (n == 0) fail("invalid UTF-8 in a string");
                out.append(text_.substr(at_, n));
                at_ += n;
                continue;
            }
            ++at_;
            const char e = peek();
            // Steps even when the backslash was the last byte. Then e is '\0', the default case
            // applies and its step back returns at_ to the end of the text.
            ++at_;
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    char32_t code = hex4();
                    if (code >= 0xDC00 && code <= 0xDFFF) fail("low surrogate without a high one");
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        if (text_.substr(at_, 2) != "\\u") fail("high surrogate without a low one");
                        at_ += 2;
                        const char32_t low = hex4();
                        if (low < 0xDC00 || low > 0xDFFF) fail("high surrogate without a low one");
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    append_utf8(out, code);
                    break;
                }
                default:
                    --at_;
                    fail("bad escape");
            }
        }
        add(Kind::DecodedString, offset, out.size() - offset);
    }

    // Depth counts the containers around this one: with a limit of 1, "[1]" passes and "[[1]]"
    // fails. The node is added before its children and completed after them. "[1,[2]]" gives four
    // nodes: the outer array has count 2 and end 4, the inner one, at index 2, count 1 and end 4.
    void container(std::size_t depth, bool object) {
        // A settings file needs a few levels; deeper nesting is refused before it can cost stack.
        if (depth >= max_depth_) fail("nesting too deep");
        ++at_;
        const std::uint32_t self = add(object ? Kind::Object : Kind::Array, 0, 0);
        std::size_t count = 0;
        skip_space();
        const char close = object ? '}' : ']';
        if (peek() == close) {
            ++at_;
        } else {
            while (true) {
                if (object) {
                    if (peek() != '"') fail(at_ < text_.size() ? "expected a key" : "unexpected end");
                    string();
                    skip_space();
                    expect(':', "\":\"");
                    skip_space();
                }
                value(depth + 1);
                ++count;
                skip_space();
                if (peek() == ',') {
                    ++at_;
                    skip_space();
                    // After a comma the loop demands another key or value, so a trailing comma as
                    // in "[1,]" is an error; the empty container was handled before the loop.
                    continue;
                }
                expect(close, object ? "\",\" or \"}\"" : "\",\" or \"]\"");
                break;
            }
        }
        // The reference is taken only now, because adding the children may have moved the array.
        Node& node = doc_.nodes_[self];
        node.first = static_cast<std::uint32_t>(count);
        node.last = static_cast<std::uint32_t>(doc_.nodes_.size());
    }
};

Result<JsonDocument> JsonDocument::parse(std::string_view text, std::size_t max_depth) {
    // Offsets and node indexes are stored in 32 bits, so longer text is refused before any
    // parsing.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) return make_error("text too long");
    JsonDocument document;
    try {
        JsonParser(document, text, max_depth).parse();
    } catch (const ParseFailure& failure) {
        return make_error(failure.why);
    }
    return document;
}

// The index of the next sibling. In "[1,[2],3]" the inner array is node 2 and skip(2) gives 4, the
// node of the 3.
std::uint32_t JsonDocument::skip(std::uint32_t index) const {
    const Node& node = nodes_[index];
    return node.kind == Kind::Array || node.kind == Kind::Object ? node.last : index + 1;
}

bool JsonValue::is_null() const { return document_->nodes_[index_].kind == JsonDocument::Kind::Null; }
bool JsonValue::is_bool() const {
    const auto kind = document_->nodes_[index_].kind;
    return kind == JsonDocument::Kind::True || kind == JsonDocument::Kind::False;
}
bool JsonValue::is_number() const { return document_->nodes_[index_].kind == JsonDocument::Kind::Number; }
bool JsonValue::is_string() const {
    const auto kind = document_->nodes_[index_].kind;
    return kind == JsonDocument::Kind::SourceString || kind == JsonDocument::Kind::DecodedString;
}
bool JsonValue::is_array() const { return document_->nodes_[index_].kind == JsonDocument::Kind::Array; }
bool JsonValue::is_object() const { return document_->nodes_[index_].kind == JsonDocument::Kind::Object; }

// False for values that are not booleans too, so is_bool() has to be asked first where that
// matters.
bool JsonValue::boolean() const { return document_->nodes_[index_].kind == JsonDocument::Kind::True; }

std::string_view JsonValue::string() const {
    const auto& node = document_->nodes_[index_];
    const std::string_view from =
        node.kind == JsonDocument::Kind::DecodedString ? std::string_view(document_->decoded_) : document_->source_;
    // The kind is tested before the range is used, because a container's first and last are not
    // text positions.
    return is_string() ? from.substr(node.first, node.last) : std::string_view();
}

std::string_view JsonValue::number() const {
    const auto& node = document_->nodes_[index_];
    return is_number() ? document_->source_.substr(node.first, node.last) : std::string_view();
}

// An object's size counts its key and value pairs, not its nodes.
std::size_t JsonValue::size() const { return is_array() || is_object() ? document_->nodes_[index_].first : 0; }

JsonValue::Iterator JsonValue::begin() const {
    // Starting at the end makes a loop over a scalar run zero times. An empty container needs no
    // such case, as the index after it is already its end.
    if (!is_array() && !is_object()) return end();
    return Iterator(document_, index_ + 1, is_object());
}

JsonValue::Iterator JsonValue::end() const { return Iterator(document_, document_->skip(index_), is_object()); }

JsonValue::Member JsonValue::Iterator::operator*() const {
    // Array elements have no key, so both halves of the member are the element itself.
    if (!members_) return Member{JsonValue(document_, index_), JsonValue(document_, index_)};
    return Member{JsonValue(document_, index_), JsonValue(document_, index_ + 1)};
}

JsonValue::Iterator& JsonValue::Iterator::operator++() {
    // A key takes exactly one node, so its value is at index_ + 1 and skipping that reaches the
    // next key. In {"a":[1],"b":2} the step from node 1 is skip(2) = 4.
    index_ = members_ ? document_->skip(index_ + 1) : document_->skip(index_);
    return *this;
}

std::optional<JsonValue> JsonValue::find(std::string_view key, bool& repeated) const {
    repeated = false;
    std::optional<JsonValue> found;
    if (!is_object()) return found;
    for (const Member member : *this) {
        if (member.key.string() != key) continue;
        if (found) {
            repeated = true;
            return found;
        }
        found = member.value;
    }
    return found;
}

}  // namespace quorvane
