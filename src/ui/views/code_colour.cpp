/*
 * Turns one line of source into a coloured monospace layout. The path gives the colouring rules;
 * each line is then cut to its shown part, split into spans by kind, and rewritten as a text job
 * whose sections carry the colours. Spans hold byte offsets into the shown text, sections into the
 * job's own text, because tabs and visible blanks change the length. The span list and the job
 * live in one static object that is overwritten by the next line, so calls must not overlap.
 */
#include "ui/views/code_colour.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "model/config.h"
#include "ui/kit/style.h"

namespace quorvane::ui {

namespace {

constexpr std::size_t kShownCharacters = 1000;

// One list for every language, in byte order for the binary search.
constexpr std::array<std::string_view, 92> kKeywords = {
    "False",     "None",      "Self",      "True",     "abstract",  "and",        "as",       "async",
    "await",     "bool",      "break",     "byte",     "case",      "catch",      "char",     "class",
    "const",     "continue",  "crate",     "def",      "default",   "delete",     "do",       "double",
    "elif",      "else",      "enum",      "export",   "extends",   "false",      "final",    "finally",
    "float",     "fn",        "for",       "from",     "func",      "function",   "if",       "impl",
    "implements", "import",   "in",        "int",      "interface", "internal",   "is",       "let",
    "long",      "match",     "mod",       "mut",      "namespace", "new",        "nil",      "none",
    "not",       "null",      "or",        "override", "package",   "private",    "protected", "pub",
    "public",    "readonly",  "record",    "return",   "sealed",    "select",     "self",     "static",
    "string",    "struct",    "super",     "switch",   "this",      "throw",      "trait",    "true",
    "try",       "type",      "typeof",    "use",      "using",     "var",        "virtual",  "void",
    "where",     "while",     "with",      "yield"};
// is_keyword searches by halving, so a word out of place could hide others; the build stops
// instead. In byte order capitals come first, "True" before "abstract".
static_assert(std::is_sorted(kKeywords.begin(), kKeywords.end()));

constexpr std::array<std::string_view, 30> kColouredExtensions = {
    "rs",  "cs",  "js",  "jsx", "ts",    "tsx",   "java", "kt",   "c",   "h",   "cpp",  "hpp", "go",   "py",  "rb",
    "php", "swift", "dart", "scala", "sh", "ps1", "sql", "toml", "yml", "yaml", "json", "css", "scss", "vue", "svelte"};

constexpr std::array<std::string_view, 7> kHashCommentExtensions = {"py", "rb", "sh", "ps1", "yml", "toml", "yaml"};

bool is_keyword(std::string_view word) { return std::binary_search(kKeywords.begin(), kKeywords.end(), word); }

// ASCII only. The bytes of a multi-byte UTF-8 character match none of these tests, so the scanner
// steps over them and no span starts or ends inside such a character.
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_identifier_start(char c) { return is_letter(c) || c == '_'; }
bool is_identifier_part(char c) { return is_identifier_start(c) || (c >= '0' && c <= '9'); }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

paint::Srgba8 span_colour(CodeTokenKind kind) {
    switch (kind) {
        case CodeTokenKind::Keyword: return kCodeKeyword;
        case CodeTokenKind::String: return kCodeString;
        case CodeTokenKind::Comment: return kCodeComment;
        case CodeTokenKind::Plain: break;
    }
    return kText;
}

// Reused from row to row: a line laid out before costs no allocation.
struct Scratch {
    std::vector<CodeSpan> spans;
    paint::TextJob job;
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

}  // namespace

// The text after the last dot is looked up in lower case: "src/Main.CPP" gives "cpp" with "//"
// comments, "ci.yml" gives "#" comments. A path without a dot is looked up whole.
CodeColouring code_colouring_for_path(std::string_view path) {
    const auto dot = path.rfind('.');
    const std::string_view tail = dot == std::string_view::npos ? path : path.substr(dot + 1);
    // The longest listed extension, "svelte", has six characters, so a longer tail cannot match.
    // Raise this limit when adding a longer one.
    if (tail.size() > 6) return {};
    std::string extension(tail);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    CodeColouring colouring;
    colouring.colour =
        std::find(kColouredExtensions.begin(), kColouredExtensions.end(), extension) != kColouredExtensions.end();
    colouring.hash_comments = std::find(kHashCommentExtensions.begin(), kHashCommentExtensions.end(), extension) !=
                              kHashCommentExtensions.end();
    return colouring;
}

std::string_view shown_code_text(std::string_view line) {
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Continuation bytes, of the form 10xxxxxx, are not counted, so "é" with its two bytes
        // counts once. The cut below therefore falls on the first byte of character 1001 and never
        // inside a character.
        if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
        if (characters == kShownCharacters) return line.substr(0, i);
        ++characters;
    }
    return line;
}

void scan_code_spans(std::string_view text, const CodeColouring& colouring, std::vector<CodeSpan>& out) {
    out.clear();
    if (text.empty()) return;
    if (!colouring.colour) {
        out.push_back({CodeTokenKind::Plain, 0, text.size()});
        return;
    }
    // p is the byte being looked at, q the start of the plain run not yet written; close_plain
    // skips an empty run. For return "a"; // x the spans are keyword 0-6, plain 6-7, string 7-10,
    // plain 10-12 and comment 12-16.
    std::size_t p = 0, q = 0;
    const auto close_plain = [&](std::size_t end) {
        if (end > q) out.push_back({CodeTokenKind::Plain, q, end});
    };
    while (p < text.size()) {
        const char c = text[p];
        // compare stops at the end of the text, so a lone "/" in last place is no comment. A
        // marker inside a closed string is not tested, as p jumps past the literal.
        const bool comment = colouring.hash_comments ? c == '#' : text.compare(p, 2, "//") == 0;
        if (comment) {
            close_plain(p);
            out.push_back({CodeTokenKind::Comment, p, text.size()});
            return;
        }
        if (c == '"' || c == '\'' || c == '`') {
            // A backslash skips the next byte too, so an escaped quote does not close the string.
            // This can carry r past the end, which the test below treats as unclosed.
            std::size_t r = p + 1;
            while (r < text.size() && text[r] != c) r += text[r] == '\\' ? 2 : 1;
            if (r < text.size()) {
                close_plain(p);
                out.push_back({CodeTokenKind::String, p, r + 1});
                p = q = r + 1;
            } else {
                // Without a closing quote only the quote itself is passed over as plain, so an
                // apostrophe in running text leaves the words after it to be scanned as usual.
                ++p;
            }
            continue;
        }
        if (is_identifier_start(c)) {
            std::size_t end = p + 1;
            while (end < text.size() && is_identifier_part(text[end])) ++end;
            if (is_keyword(text.substr(p, end - p))) {
                close_plain(p);
                out.push_back({CodeTokenKind::Keyword, p, end});
                q = end;
            }
            p = end;
            continue;
        }
        ++p;
    }
    close_plain(text.size());
}

void build_code_job(std::string_view line, const CodeColouring& colouring, const Config& config, paint::TextJob& job) {
    const std::string_view text = shown_code_text(line);
    auto& spans = scratch().spans;
    scan_code_spans(text, colouring, spans);

    job.text.clear();
    job.sections.clear();
    job.wrap_width = std::numeric_limits<float>::infinity();
    job.row_limit = std::numeric_limits<std::size_t>::max();
    job.break_inside_words = false;
    job.newline_breaks = true;

    // A width of 0 would make tabs vanish, hence at least 1. Each tab becomes this many blanks
    // wherever it stands, with no alignment to tab stops.
    const std::size_t tab = std::clamp<std::size_t>(config.tab_width, 1, 16);
    const std::string_view dot = "\u00b7";
    paint::SectionFormat format;
    format.font = text_style_font(TextStyle::Monospace);
    for (const CodeSpan& span : spans) {
        std::size_t i = span.start;
        while (i < span.end) {
            const bool blank = is_blank(text[i]);
            std::size_t end = i;
            while (end < span.end && is_blank(text[end]) == blank) ++end;
            // With a tab width of 4, a tab and "x" give sections 0-4 and 4-5; with visible blanks
            // they are 0-8 and 8-9, as the dot takes two bytes.
            const std::size_t start = job.text.size();
            if (blank) {
                for (std::size_t k = i; k < end; ++k) {
                    const std::size_t count = text[k] == '\t' ? tab : 1;
                    for (std::size_t n = 0; n < count; ++n) {
                        if (config.show_whitespace)
                            job.text.append(dot);
                        else
                            job.text.push_back(' ');
                    }
                }
            } else {
                job.text.append(text.substr(i, end - i));
            }
            format.color = blank ? kCodeBlank : span_colour(span.kind);
            job.sections.push_back(paint::TextSection{0.0f, {start, job.text.size()}, format});
            i = end;
        }
    }
}

std::shared_ptr<const paint::LaidOutText> highlight_code(paint::Fonts& fonts, std::string_view line,
                                                         const CodeColouring& colouring, const Config& config) {
    auto& job = scratch().job;
    build_code_job(line, colouring, config, job);
    return fonts.layout_job(static_cast<const paint::TextJob&>(job));
}

}  // namespace quorvane::ui
