#pragma once
// A strict JSON reader (RFC 8259: no comments, no trailing commas, UTF-8 only, one value) that
// keeps the parsed text as one flat array of nodes: no node is allocated on its own, strings
// without escapes stay in the source, and a container knows where it ends, so skipping a value
// costs nothing. Reading costs time and memory in proportion to the text; nesting is limited.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quorvane {

class JsonDocument;

// One value of a document; valid while the document and its source text live.
class JsonValue {
public:
    bool is_null() const;
    bool is_bool() const;
    bool is_number() const;
    bool is_string() const;
    bool is_array() const;
    bool is_object() const;

    bool boolean() const;                // is_bool()
    std::string_view string() const;     // is_string(): the decoded text
    std::string_view number() const;     // is_number(): the text as written
    std::size_t size() const;            // elements of an array, members of an object

    // The elements of an array or the members of an object (key, value), in the order written.
    struct Member;
    class Iterator;
    Iterator begin() const;
    Iterator end() const;

    // The value of the one member named `key`; none when there is no such member. `repeated` is
    // set when the key occurs more than once.
    std::optional<JsonValue> find(std::string_view key, bool& repeated) const;

private:
    friend class JsonDocument;
    JsonValue(const JsonDocument* document, std::uint32_t index) : document_(document), index_(index) {}
    const JsonDocument* document_;
    std::uint32_t index_;
};

struct JsonValue::Member {
    JsonValue key;  // a string; for an array element, the element itself
    JsonValue value;
};

class JsonValue::Iterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Member;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Member;

    Member operator*() const;
    Iterator& operator++();
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

private:
    friend class JsonValue;
    Iterator(const JsonDocument* document, std::uint32_t index, bool members)
        : document_(document), index_(index), members_(members) {}
    const JsonDocument* document_;
    std::uint32_t index_;
    bool members_;
};

class JsonDocument {
public:
    // Parses `text`, which must outlive the document. Fails on anything but one JSON value with
    // white space around it, and on arrays and objects nested deeper than `max_depth`.
    static Result<JsonDocument> parse(std::string_view text, std::size_t max_depth);

    JsonValue root() const { return JsonValue(this, 0); }

private:
    friend class JsonValue;
    friend class JsonValue::Iterator;
    friend class JsonParser;

    enum class Kind : std::uint8_t { Null, False, True, Number, SourceString, DecodedString, Array, Object };
    struct Node {
        Kind kind;
        std::uint32_t first;  // strings, numbers: offset of the text; containers: count of items
        std::uint32_t last;   // strings, numbers: length of the text; containers: index after the last descendant
    };

    std::string_view source_;
    std::string decoded_;  // strings that held escapes, decoded one after another
    std::vector<Node> nodes_;

    // The index of the node after `index` and all it holds.
    std::uint32_t skip(std::uint32_t index) const;
};

}  // namespace quorvane
