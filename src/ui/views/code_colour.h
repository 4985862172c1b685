#pragma once
// The colouring of one diff line: a small scanner per line (keywords, string literals, comments;
// no state carried between lines) and the laid-out monospace text, with tabs expanded and blanks
// shown as dots when asked. Runs for every visible diff row of every frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "paint/text/text_layout_types.h"

namespace quorvane {
struct Config;
}

namespace quorvane::ui {

// How the lines of one file are coloured, from its path.
struct CodeColouring {
    bool colour = false;         // the extension is one of the known languages
    bool hash_comments = false;  // "#" starts a comment, "//" does not
};

CodeColouring code_colouring_for_path(std::string_view path);

enum class CodeTokenKind : std::uint8_t { Plain = 0, Keyword = 1, String = 2, Comment = 3 };

struct CodeSpan {
    CodeTokenKind kind = CodeTokenKind::Plain;
    std::size_t start = 0;  // bytes of the shown text
    std::size_t end = 0;
    friend bool operator==(const CodeSpan&, const CodeSpan&) = default;
};

// The part of a line that is shown: trailing carriage returns dropped, at most 1000 characters.
std::string_view shown_code_text(std::string_view line);

// The spans of a shown text, in order and covering it; appended to out after clearing it.
void scan_code_spans(std::string_view text, const CodeColouring& colouring, std::vector<CodeSpan>& out);

// The text job of a line: one section per run of blanks or other characters.
void build_code_job(std::string_view line, const CodeColouring& colouring, const Config& config, paint::TextJob& job);

// The laid-out text of one diff line in font "code" 12; empty text for an empty line.
std::shared_ptr<const paint::LaidOutText> highlight_code(paint::Fonts& fonts, std::string_view line,
                                                         const CodeColouring& colouring, const Config& config);

}  // namespace quorvane::ui
