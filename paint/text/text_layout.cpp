/*
 * Turns a text job into positioned rows and one mesh per row. Layout::run first places all glyphs
 * of a paragraph on one endless line, then cuts the lines into rows, shortens the last row if text
 * was left out, aligns the rows, stacks them and builds the meshes. The steps share the
 * paragraphs, rows and section fonts held in Layout and must run in that order, since each reads
 * positions the one before it wrote. Glyph x values are relative to the paragraph until a row is
 * cut, and y stays NaN until the rows are stacked.
 */
#include "paint/text/text_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "paint/mesh.h"
#include "paint/tessellator.h"

namespace quorvane::paint {

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();

// round(x), halves away from zero, without a library call for ordinary values.
inline float round_half_away(float x) {
    // From 2^23 upwards a float has no fraction, and the negated test also sends NaN this way, so
    // the cast below only sees values that fit an int32.
    if (!(std::fabs(x) < 8388608.0f)) return std::round(x);  // large, infinite or NaN
    const float t = static_cast<float>(static_cast<std::int32_t>(x));
    const float d = x - t;
    // The cast cuts towards zero and the two comparisons step outwards: 2.5 gives 2 + 1 = 3, and
    // -2.5 gives -2 - 1 = -3.
    return t + static_cast<float>(d >= 0.5f) - static_cast<float>(d <= -0.5f);
}
// Maximum and minimum that ignore a NaN operand, inline.
inline float max_of(float a, float b) { return b > a || a != a ? b : a; }
inline float min_of(float a, float b) { return b < a || a != a ? b : a; }
// Moves a length in points to the nearest physical pixel at p pixels per point: 3.3 at p = 2 is
// 6.6 pixels, rounded to 7, so 3.5 points.
float snap(float v, float p) { return round_half_away(v * p) / p; }
// Multiples of 1/32 are exact in binary, so sums of moderate rounded sizes carry no rounding
// error.
float round32(float v) { return round_half_away(v * 32.0f) / 32.0f; }

// Hangul, full-width forms and CJK punctuation lie outside these ranges, so they open no break of
// the CJK kind themselves.
bool is_cjk(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x2B740 && c <= 0x2B81F) ||
           (c >= 0x3040 && c <= 0x309F) || (c >= 0x30A0 && c <= 0x30FF);
}

// The four blocks are the printable ASCII characters other than space, digits and letters. '-' is
// among them, which is why break_paragraph tests for a dash first.
bool is_ascii_punctuation(char32_t c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

// Characters that may not begin a row after a CJK character.
constexpr char32_t no_line_start[] = {
    U')', U']', U'\uFF5D', U'\u3015', U'\u3009', U'\u300B', U'\u300D', U'\u300F', U'\u3011', U'\u3019',
    U'\u3017', U'\u301F', U'\'', U'"', U'\uFF60', U'\u00BB',
    U'\u30FD', U'\u30FE', U'\u30FC',
    U'\u30A1', U'\u30A3', U'\u30A5', U'\u30A7', U'\u30A9', U'\u30C3', U'\u30E3', U'\u30E5', U'\u30E7',
    U'\u30EE', U'\u30F5', U'\u30F6',
    U'\u3041', U'\u3043', U'\u3045', U'\u3047', U'\u3049', U'\u3063', U'\u3083', U'\u3085', U'\u3087',
    U'\u308E', U'\u3095', U'\u3096',
    U'\u31F0', U'\u31F1', U'\u31F2', U'\u31F3', U'\u31F4', U'\u31F5', U'\u31F6', U'\u31F7', U'\u31F8',
    U'\u31F9', U'\u31FA', U'\u31FB', U'\u31FC', U'\u31FD', U'\u31FE', U'\u31FF',
    U'\u3005', U'\u303B',
    U'\u2010', U'\u30A0', U'\u2013', U'\u301C',
    U'?', U'!', U'\u203C', U'\u2047', U'\u2048', U'\u2049', U'\u30FB', U'\u3001', U':', U';', U',',
    U'\u3002', U'.',
};
// A change to the table must change this count too, so a character lost or added by accident stops
// the build.
static_assert(std::size(no_line_start) == 78);

bool in_no_line_start(char32_t c) {
    return std::find(std::begin(no_line_start), std::end(no_line_start), c) != std::end(no_line_start);
}

// Bytes from i to the newline that ends the paragraph within the range, or to the range's end:
// at most that many glyphs follow in this paragraph.
std::size_t paragraph_bytes(std::string_view range, std::size_t i, bool newline_breaks) {
    const std::size_t end = newline_breaks ? range.find('\n', i) : std::string_view::npos;
    return (end == std::string_view::npos ? range.size() : end) - i;
}

// Room for `more` glyphs, growing at least twofold so that a paragraph of many short sections
// is not copied once per section.
template <class Glyphs>
void reserve_glyphs(Glyphs& glyphs, std::size_t more) {
    const std::size_t want = glyphs.size() + more;
    if (want > glyphs.capacity()) glyphs.reserve(std::max(want, 2 * glyphs.capacity()));
}

// One paragraph laid on a single unwrapped line. Its glyphs keep their x from the paragraph's
// start until append_row moves or copies them into rows.
struct Paragraph {
    std::vector<LaidGlyph> glyphs;
    // Where the next glyph goes, section indents included; for a paragraph without glyphs it
    // becomes the x of its empty row.
    float cursor_x = 0.0f;
    std::uint32_t section_index = 0;
    // The row height used when the paragraph ends up with no glyph that could supply one.
    float empty_height = 0.0f;
};

// For each kind of break, the index of the last glyph seen that may end a row. The next row starts
// at that index plus one.
struct BreakCandidates {
    std::optional<std::size_t> space, cjk, before_cjk, dash, punctuation, any;

    // Drops the indices that lie before a new row's start; kept, they would let choice() end the
    // row before it begins.
    void forget_before(std::size_t r) {
        for (auto* c : {&space, &cjk, &before_cjk, &dash, &punctuation, &any})
            if (*c && **c < r) c->reset();
    }
    // Dashes, punctuation and plain mid-word breaks do not count as good: with an indent,
    // break_paragraph would rather move the text below it than use one of those.
    bool has_good_candidate(bool break_anywhere) const {
        return break_anywhere ? any.has_value() : (space || cjk || before_cjk);
    }
    // The latest of space, cjk and before_cjk wins, whichever kind it is; only without them come
    // dash, punctuation and then any glyph. With space at 4, cjk at 9 and dash at 12 the answer is
    // 9.
    std::optional<std::size_t> choice(bool break_anywhere) const {
        if (break_anywhere) return any;
        std::optional<std::size_t> best;
        for (const auto* c : {&space, &cjk, &before_cjk})
            if (*c && (!best || **c > *best)) best = *c;
        if (best) return best;
        if (dash) return dash;
        if (punctuation) return punctuation;
        return any;
    }
};

// What one section's glyphs need from its font.
struct SectionFont {
    // Points into the store, which holds each chain by unique_ptr, so making further chains does
    // not move this one.
    FontChain* chain = nullptr;
    float line_height = 0.0f;
    float chain_ascent = 0.0f;
};

// The working state of one layout. An object serves a single run, because run moves the rows out
// and the other members are not reset.
class Layout {
public:
    Layout(FontStore& store, const TextJob& job) : store_(store), job_(job) {}

    LaidOutText run(std::shared_ptr<const TextJob> shared);

private:
    void place_glyphs();
    void make_rows();
    void break_paragraph(Paragraph& paragraph);
    void append_row(Paragraph& paragraph, std::size_t from, std::size_t to, float shift);
    void elide();
    void align_rows();
    void place_vertically();
    void build_meshes(LaidOutText& out);
    void fill_glyph(LaidGlyph& g, char32_t c, const SectionFont& font, std::uint32_t section);
    float kerning(const SectionFont& font, char32_t left, const ChainGlyph& right) const;

    FontStore& store_;
    // Only a reference: the caller must keep the job alive while run works.
    const TextJob& job_;
    std::vector<SectionFont> fonts_;
    std::vector<Paragraph> paragraphs_;
    std::vector<TextRow> rows_;
    // Set when row_limit stops the text early; elide acts only then.
    bool truncated_ = false;
    float wrap_ = inf;  // the effective wrap width
    float p_ = 1.0f;
    float left_ = 0, right_ = 0, bottom_ = 0;
};

// The result for a row limit of 0: no rows and a zero rect, marked as truncated whatever the text
// is.
LaidOutText empty_result(std::shared_ptr<const TextJob> job, float pixels_per_point) {
    LaidOutText out;
    out.job = std::move(job);
    out.truncated = true;
    out.rect = Rect{{0, 0}, {0, 0}};
    out.vertex_bounds = Rect::nothing();
    out.pixels_per_point = pixels_per_point;
    return out;
}

// Sets every glyph field used here except pos, which the caller must set. place_glyphs writes the
// same fields inline for speed, so a field added here has to be added there too.
void Layout::fill_glyph(LaidGlyph& g, char32_t c, const SectionFont& font, std::uint32_t section) {
    FontChain& chain = *font.chain;
    g.ch = c;
    g.line_height = font.line_height;
    g.chain_ascent = font.chain_ascent;
    g.chain_height = chain.row_height();
    g.section_index = section;
    // A chain without instances still has its replacement glyph, and with zero instance metrics
    // place_vertically can treat it like the others.
    if (chain.instances().empty()) {
        g.advance = chain.replacement().glyph.advance_width;
        g.uv = chain.replacement().glyph.uv_rect;
        g.instance_ascent = 0;
        g.instance_height = 0;
        return;
    }
    ChainGlyph cg = chain.glyph_info(c);
    const FontInstance& inst = chain.instance(cg.instance);
    g.advance = cg.glyph.advance_width;
    g.uv = cg.glyph.uv_rect;
    g.instance_ascent = inst.ascent();
    g.instance_height = inst.height_in_points();
}

// Kerning of (left character, right glyph) in the instance that supplies the right glyph.
float Layout::kerning(const SectionFont& font, char32_t left, const ChainGlyph& right) const {
    FontChain& chain = *font.chain;
    if (chain.instances().empty()) return 0.0f;
    const FontInstance& inst = chain.instance(right.instance);
    // GDI instances get no pair kerning; place_glyphs follows the same rule through
    // InstanceInfo::kerns.
    if (inst.is_gdi()) return 0.0f;
    return inst.pair_kerning(chain.glyph_info(left).glyph.id, right.glyph.id);
}

// Walks the sections in order and gives each character an x on its paragraph's line. No width
// limit applies here; a newline starts a new paragraph only when newline_breaks is set and is
// otherwise placed like any character.
void Layout::place_glyphs() {
    // There is at least one paragraph from the start, so an empty text still yields a row.
    paragraphs_.push_back(Paragraph{});
    const std::string_view text = job_.text;
    fonts_.reserve(job_.sections.size());
    for (std::uint32_t s = 0; s < job_.sections.size(); ++s) {
        const TextSection& section = job_.sections[s];
        const SectionFormat& format = section.format;
        // An empty span, with start equal to end, is allowed: it places no glyph but can still set
        // the empty height and add its indent.
        if (section.span.start > section.span.end || section.span.end > text.size())
            paint_fatal("text section byte range outside the text");
        SectionFont font;
        font.chain = &store_.font(format.font);
        font.line_height = format.line_height ? *format.line_height : font.chain->row_height();
        font.chain_ascent = font.chain->instances().empty() ? font.chain->row_height()
                                                            : font.chain->instance(0).ascent();
        fonts_.push_back(font);
        FontChain& chain = *font.chain;
        const bool has_instances = !chain.instances().empty();
        const float p = chain.pixels_per_point();

        // Cutting only the end keeps offsets the same as in the whole text. A character split by
        // the section's end is decoded as U+FFFD, without reading into the next section.
        const std::string_view range = text.substr(0, section.span.end);
        std::size_t para = paragraphs_.size() - 1;
        // As long as the paragraph has no glyph, each section overwrites the height, so the last
        // one before the first glyph decides it.
        if (paragraphs_[para].glyphs.empty()) paragraphs_[para].empty_height = font.line_height;
        reserve_glyphs(paragraphs_[para].glyphs, paragraph_bytes(range, section.span.start, job_.newline_breaks));
        // The indent is added wherever the pen stands, so a section that begins in mid-paragraph
        // opens a gap of that width.
        paragraphs_[para].cursor_x += section.indent;

        // What the glyphs need of the first instances, read once per section.
        struct InstanceInfo {
            const FontInstance* instance;
            float ascent, height;
            bool kerns;
        };
        // Covers the first eight instances; a glyph from a later one takes the slower branch
        // below, which asks the chain each time.
        std::array<InstanceInfo, 8> info{};
        const std::size_t known = std::min<std::size_t>(chain.instances().size(), info.size());
        for (std::size_t k = 0; k < known; ++k) {
            const FontInstance& inst = chain.instance(static_cast<std::uint32_t>(k));
            info[k] = {&inst, inst.ascent(), inst.height_in_points(), !inst.is_gdi() && inst.font().has_kerning()};
        }
        const ChainGlyph& replacement = chain.replacement();
        const float letter_spacing = format.letter_spacing;
        const float row_height = chain.row_height();

        // Starts false in every section, so neither kerning nor letter spacing is added between
        // the last glyph of one section and the first of the next.
        bool has_previous = false;
        std::uint16_t previous = 0;
        std::size_t i = section.span.start;
        while (i < range.size()) {
            // Moves i on by at least one byte even for malformed input, so the loop ends.
            const char32_t c = decode_utf8(range, i);
            if (c == U'\n' && job_.newline_breaks) {
                // The new paragraph takes the section and line height in force at the newline. A
                // text "a\n" thus ends with an empty row as tall as that section's lines.
                paragraphs_.push_back(Paragraph{{}, 0.0f, s, font.line_height});
                ++para;
                reserve_glyphs(paragraphs_[para].glyphs, paragraph_bytes(range, i, true));
                continue;
            }
            Paragraph& paragraph = paragraphs_[para];
            LaidGlyph& g = paragraph.glyphs.emplace_back();
            g.ch = c;
            g.line_height = font.line_height;
            g.chain_ascent = font.chain_ascent;
            g.chain_height = row_height;
            g.section_index = s;
            std::uint16_t id;
            if (has_instances) {
                const ChainGlyph cg = chain.glyph_info(c);
                id = cg.glyph.id;
                if (cg.instance < known) {
                    const InstanceInfo& inst = info[cg.instance];
                    if (has_previous)
                        paragraph.cursor_x += (inst.kerns ? inst.instance->pair_kerning(previous, id) : 0.0f) + letter_spacing;
                    g.instance_ascent = inst.ascent;
                    g.instance_height = inst.height;
                } else {
                    const FontInstance& inst = chain.instance(cg.instance);
                    if (has_previous) paragraph.cursor_x += inst.pair_kerning(previous, id) + letter_spacing;
                    g.instance_ascent = inst.ascent();
                    g.instance_height = inst.height_in_points();
                }
                g.advance = cg.glyph.advance_width;
                g.uv = cg.glyph.uv_rect;
            } else {
                id = replacement.glyph.id;
                g.advance = replacement.glyph.advance_width;
                g.uv = replacement.glyph.uv_rect;
            }
            // The baseline is unknown until the row heights are, so y is NaN until
            // place_vertically.
            g.pos = {paragraph.cursor_x, std::numeric_limits<float>::quiet_NaN()};
            // The pen is snapped after each advance, so rounding shows at once instead of adding
            // up: at p = 2, a pen at 10 plus an advance of 7.3 goes to 17.5.
            paragraph.cursor_x = snap(paragraph.cursor_x + g.advance, p);
            previous = id;
            has_previous = true;
        }
    }
}

// Makes a row of the glyphs from `from` up to but not including `to`, which must be at least one,
// as front and back are read. `shift` is the row's start in paragraph coordinates and is taken off
// each x.
void Layout::append_row(Paragraph& paragraph, std::size_t from, std::size_t to, float shift) {
    TextRow row;
    auto& g = paragraph.glyphs;
    // A paragraph that fits whole gives its glyphs away without a copy and is empty afterwards.
    // break_paragraph can meet this only in its final call, because its earlier rows end before
    // the last glyph.
    if (from == 0 && to == g.size() && shift == 0.0f) {
        row.glyphs = std::move(g);
    } else {
        row.glyphs.assign(g.begin() + static_cast<std::ptrdiff_t>(from), g.begin() + static_cast<std::ptrdiff_t>(to));
        for (LaidGlyph& glyph : row.glyphs) glyph.pos.x -= shift;
    }
    // The rect has no height yet; place_vertically takes it from the glyphs' line heights.
    row.rect = Rect{{row.glyphs.front().pos.x, 0}, {row.glyphs.back().max_x(), 0}};
    row.first_section = row.glyphs.front().section_index;
    rows_.push_back(std::move(row));
}

// Greedy wrapping in one pass: it walks the glyphs, remembers possible breaks and, when a glyph
// passes the wrap width, ends the row at the best break behind it. The paragraph must have glyphs,
// since g[0] is read first.
void Layout::break_paragraph(Paragraph& paragraph) {
    const auto& g = paragraph.glyphs;
    const std::size_t n = g.size();
    const bool anywhere = job_.break_inside_words;
    float indent = g[0].pos.x;
    std::size_t r = 0;
    // The current row's start in paragraph coordinates, so g[i].max_x() - row_x is the row's width
    // up to glyph i.
    float row_x = 0.0f;
    BreakCandidates cand;
    for (std::size_t i = 0; i < n; ++i) {
        if (rows_.size() >= job_.row_limit) {
            truncated_ = true;
            break;
        }
        // Tested before glyph i becomes a candidate, so a break lies at i - 1 or earlier. If glyph
        // i itself starts the row, no candidate is left and it stays, however wide it is.
        if (g[i].max_x() - row_x > wrap_) {
            // Beside an indent with no good break, the first row is left blank and the text moves
            // below it. Raising row_x by the indent makes the first glyph start at x = 0 there;
            // clearing indent lets this happen only once.
            if (indent > 0.0f && !cand.has_good_candidate(anywhere)) {
                TextRow row;
                row.rect = Rect{{indent, 0}, {indent, 0}};
                row.first_section = paragraph.section_index;
                rows_.push_back(std::move(row));
                row_x += indent;
                indent = 0.0f;
            } else if (std::optional<std::size_t> k = cand.choice(anywhere)) {
                append_row(paragraph, r, *k + 1, row_x);
                r = *k + 1;
                // r is at most i here, so this reads an existing glyph.
                row_x = g[r].pos.x;
                cand.forget_before(r);
            }
        }
        const char32_t c = g[i].ch;
        cand.any = i;
        const bool has_next = i + 1 < n;
        // The order of the tests matters: a glyph counts for the first kind that fits. A no-break
        // space is excluded by hand because is_white_space accepts it, and a CJK character opens a
        // break only if the next one may begin a row.
        if (is_white_space(c) && c != 0x00A0) cand.space = i;
        else if (is_cjk(c) && (!has_next || !in_no_line_start(g[i + 1].ch))) cand.cjk = i;
        else if (c == U'-') cand.dash = i;
        else if (is_ascii_punctuation(c)) cand.punctuation = i;
        else if (has_next && is_cjk(g[i + 1].ch)) cand.before_cjk = i;
    }
    // The rest becomes the last row, unless the limit is used up, in which case it is dropped and
    // marked as truncated.
    if (r < n) {
        if (rows_.size() >= job_.row_limit) truncated_ = true;
        else append_row(paragraph, r, n, row_x);
    }
}

void Layout::make_rows() {
    // With rounded output a row may pass the width by half a point: at a wrap width of 100, a row
    // 100.4 wide still fits.
    wrap_ = job_.round_output ? job_.wrap_width + 0.5f : job_.wrap_width;
    for (std::size_t pi = 0; pi < paragraphs_.size(); ++pi) {
        Paragraph& paragraph = paragraphs_[pi];
        if (rows_.size() >= job_.row_limit) {
            truncated_ = true;
            break;
        }
        if (paragraph.glyphs.empty()) {
            TextRow row;
            // With no glyph to measure, the row's height must be put in the rect here.
            row.rect = Rect{{paragraph.cursor_x, 0}, {paragraph.cursor_x, paragraph.empty_height}};
            row.first_section = paragraph.section_index;
            rows_.push_back(std::move(row));
        } else if (paragraph.glyphs.back().max_x() <= wrap_) {
            const std::uint32_t section = paragraph.section_index;
            append_row(paragraph, 0, paragraph.glyphs.size(), 0.0f);
            // append_row stored the first glyph's section, which can be a later one than the
            // section that opened the paragraph, for instance when that one is empty.
            rows_.back().first_section = section;
        } else {
            break_paragraph(paragraph);
        }
        // Marks rows followed by a newline, which align_rows does not stretch. The last paragraph
        // gets no mark.
        if (pi + 1 != paragraphs_.size() && !rows_.empty()) rows_.back().ends_paragraph = true;
    }
}

// Ends the last row with the overflow character. It is appended first; while the row is too wide,
// the last glyph is dropped and the one before it becomes the overflow character, so "abcd…" turns
// into "abc…" and so on.
void Layout::elide() {
    if (!truncated_ || rows_.empty() || !job_.overflow_char) return;
    const char32_t c = *job_.overflow_char;
    TextRow& row = rows_.back();
    if (!row.glyphs.empty()) {
        const LaidGlyph& last = row.glyphs.back();
        const SectionFormat& format = job_.sections[last.section_index].format;
        const SectionFont& font = fonts_[last.section_index];
        LaidGlyph g;
        // The character follows the last glyph in that glyph's own format, with spacing and
        // kerning as for ordinary text.
        float x = last.max_x() + format.letter_spacing;
        if (!font.chain->instances().empty()) x += kerning(font, last.ch, font.chain->glyph_info(c));
        fill_glyph(g, c, font, last.section_index);
        g.pos = {x, std::numeric_limits<float>::quiet_NaN()};
        row.glyphs.push_back(g);
    } else {
        if (job_.sections.empty()) return;  // no font to draw it with
        // A row without glyphs borrows the font of the section it belongs to.
        const std::uint32_t s = std::min<std::uint32_t>(row.first_section,
                                                        static_cast<std::uint32_t>(job_.sections.size() - 1));
        LaidGlyph g;
        fill_glyph(g, c, fonts_[s], s);
        g.pos = {0.0f, std::numeric_limits<float>::quiet_NaN()};
        row.glyphs.push_back(g);
    }
    auto& gl = row.glyphs;
    while (true) {
        const float width = gl.back().max_x() - gl.front().pos.x;
        if (width <= wrap_ || gl.size() == 1) break;
        gl.pop_back();
        LaidGlyph& g = gl.back();
        const SectionFont& font = fonts_[g.section_index];
        const SectionFormat& format = job_.sections[g.section_index].format;
        // A single glyph left is replaced where it stands and the loop ends, even if the character
        // alone is wider than the row.
        if (gl.size() == 1) {
            LaidGlyph replaced = g;
            fill_glyph(replaced, c, font, g.section_index);
            replaced.pos = g.pos;
            replaced.line_height = g.line_height;
            g = replaced;
            break;
        }
        const LaidGlyph& previous = gl[gl.size() - 2];
        if (!font.chain->instances().empty()) {
            // The glyph's x includes the kerning between its neighbour and the old character. That
            // is taken out and the kerning for the new character put in, so -0.5 before and 0
            // after moves it 0.5 to the right.
            g.pos.x -= format.letter_spacing + kerning(font, previous.ch, font.chain->glyph_info(g.ch));
            g.pos.x += format.letter_spacing + kerning(font, previous.ch, font.chain->glyph_info(c));
        }
        const float keep_line_height = g.line_height, keep_ascent = g.chain_ascent, keep_height = g.chain_height;
        fill_glyph(g, c, font, g.section_index);
        g.line_height = keep_line_height;
        g.chain_ascent = keep_ascent;
        g.chain_height = keep_height;
    }
    row.rect.max.x = gl.back().max_x();
}

// Places every row relative to x = 0: left-aligned rows span 0 to w, centred ones -w/2 to w/2 and
// right-aligned ones -w to 0. Justified rows are also stretched to the wrap width. Rows without
// glyphs keep their rect.
void Layout::align_rows() {
    // An infinite wrap width gives no edge to stretch to, so justify is then ignored.
    const bool justify = job_.justify && std::isfinite(job_.wrap_width);
    if (!justify && job_.row_align == AxisAlign::Min) return;
    const std::size_t n_rows = rows_.size();
    for (std::size_t ri = 0; ri < n_rows; ++ri) {
        TextRow& row = rows_[ri];
        auto& g = row.glyphs;
        if (g.empty()) continue;
        // The last row of a paragraph and the last row of the text keep their natural spacing.
        const bool justified = justify && !row.ends_paragraph && ri + 1 != n_rows;
        // s and e enclose the glyphs without white space at either end, so a trailing space does
        // not push a centred or right-aligned row aside.
        std::size_t s = 0, e = g.size();
        while (s < e && is_white_space(g[s].ch)) ++s;
        while (e > s && is_white_space(g[e - 1].ch)) --e;
        // A row of nothing but white space is measured whole, which keeps g[s] and g[e - 1] valid.
        if (s == e) {
            s = 0;
            e = g.size();
        }
        const std::size_t m = e - s;
        const float x0 = g[s].pos.x;
        const float w0 = g[e - 1].max_x() - x0;
        const float target = justified && m >= 2 ? job_.wrap_width : w0;
        float lo = 0, hi = target;
        if (job_.row_align == AxisAlign::Center) {
            lo = -target / 2;
            hi = target / 2;
        } else if (job_.row_align == AxisAlign::Max) {
            lo = -target;
            hi = 0;
        }
        // The space to add in each of the m - 1 gaps: 90 points of text, a target of 100 and 11
        // glyphs give 1 point. A row already wider than the target is not squeezed.
        float a = m == 1 ? 0.0f : (target - w0) / static_cast<float>(m - 1);
        if (a < 0.0f) a = 0.0f;
        std::size_t k = 0;
        for (std::size_t i = s; i < e; ++i) k += is_white_space(g[i].ch) ? 1 : 0;
        float b = 0.0f;
        // With spaces in the row, each gap gets only whole pixels and the spaces share the rest.
        // For 7 points over 5 glyphs at p = 1, 1.75 is cut to a = 1, and one space takes the other
        // 7 - 4 = 3.
        if (k > 0 && k < m) {
            a = std::floor(a * p_) / p_;
            b = (target - w0 - static_cast<float>(m - 1) * a) / static_cast<float>(k);
        }
        // Taking off x0 removes the row's own start, so without extra spacing the first visible
        // glyph lands at lo.
        float t = lo - x0 - static_cast<float>(s) * a;
        for (LaidGlyph& glyph : g) {
            glyph.pos.x = snap(glyph.pos.x + t, p_);
            t += a;
            if (is_white_space(glyph.ch)) t += b;
        }
        // The rect covers the aligned width, not the outer white space that was left out of the
        // measure.
        row.rect.min.x = lo;
        row.rect.max.x = hi;
    }
}

float align_factor(AxisAlign a) {
    return a == AxisAlign::Min ? 0.0f : a == AxisAlign::Center ? 0.5f : 1.0f;
}

// Stacks the rows from y = 0 and sets each glyph's baseline. A row is as tall as its tallest glyph
// line, and heights are snapped so that every row begins on a whole pixel.
void Layout::place_vertically() {
    float y = 0.0f;
    // Both edges start at 0, so the final rect includes x = 0 even when all rows lie to one side
    // of it.
    left_ = 0.0f;
    right_ = 0.0f;
    for (std::size_t ri = 0; ri < rows_.size(); ++ri) {
        TextRow& row = rows_[ri];
        float h = row.rect.height();
        // The minimum applies to the first row alone; it can also give height to the blank row
        // that break_paragraph leaves beside an indent, which has none of its own.
        if (ri == 0) h = max_of(h, job_.min_first_row_height);
        for (const LaidGlyph& g : row.glyphs) h = max_of(h, g.line_height);
        h = snap(h, p_);
        for (LaidGlyph& g : row.glyphs) {
            const float f = align_factor(job_.sections[g.section_index].format.vertical_align);
            // The baseline is the row's top plus the ascent, plus a share of the spare height: a
            // 14-point line centred in a 20-point row moves down 3. The last term centres a
            // fallback font whose height differs from the chain's.
            g.pos.y = snap(y + g.instance_ascent + f * (h - g.line_height) + 0.5f * (g.chain_height - g.instance_height), p_);
        }
        row.rect.min.y = y;
        row.rect.max.y = y + h;
        left_ = min_of(left_, row.rect.min.x);
        right_ = max_of(right_, row.rect.max.x);
        y = snap(y + h, p_);
    }
    bottom_ = y;
}

// Both conditions are needed: a stroke with a width but a transparent colour still forms runs and
// reaches stroke_row_line.
bool stroke_is_none(const StrokeSpec& s) { return s.width == 0.0f && s.colour.is_transparent(); }

// Walks a row's glyphs and strokes one line per run of glyphs with equal strokes and heights.
template <class StrokeOf, class YOf>
void stroke_runs(const TextRow& row, float p, StrokeOf stroke_of, YOf y_of, Mesh& mesh) {
    std::optional<StrokeSpec> stroke;
    float y = 0, x0 = 0, x1 = 0;
    // Draws the open run, if there is one, and closes it, so calling it twice in a row draws
    // nothing more.
    auto emit = [&] {
        if (stroke) stroke_row_line(p, {x0, y}, {x1, y}, *stroke, mesh);
        stroke.reset();
    };
    for (const LaidGlyph& g : row.glyphs) {
        const StrokeSpec& s = stroke_of(g);
        if (stroke_is_none(s)) {
            emit();
            continue;
        }
        const float yg = y_of(g);
        // The line's height is compared too, so a change of font or baseline starts a new line
        // instead of drawing one at the wrong height.
        if (!(stroke && stroke->width == s.width && stroke->colour == s.colour && y == yg)) {
            emit();
            stroke = s;
            y = yg;
            x0 = g.pos.x;
        }
        // Stretching the run to each glyph's end lets the line cover the gaps that letter spacing
        // or justification opens.
        x1 = g.max_x();
    }
    emit();
}

// Builds each row's mesh in drawing order: backgrounds, glyph quads, then underlines and
// strikethroughs, so that later parts cover earlier ones. Needs final glyph positions, and adds
// the rows' counts and bounds to `out`.
void Layout::build_meshes(LaidOutText& out) {
    bool any_background = false, any_underline = false, any_strike = false;
    for (const TextSection& s : job_.sections) {
        // Known once for the whole job, these flags spare rows the extra walks when no section
        // uses the decoration.
        any_background |= !s.format.background.is_transparent();
        any_underline |= !stroke_is_none(s.format.underline);
        any_strike |= !stroke_is_none(s.format.strikethrough);
    }
    const auto& sections = job_.sections;
    for (TextRow& row : rows_) {
        Mesh& mesh = row.mesh;
        mesh.texture = TextureId::managed(0);
        if (row.glyphs.empty()) {
            row.vertex_bounds = Rect::nothing();
            continue;
        }
        // Room for four vertices and six indices per glyph; backgrounds and lines may need more.
        mesh.reserve_more(4 * row.glyphs.size(), 6 * row.glyphs.size());
        if (any_background) {
            bool open = false;
            Srgba8 run_colour;
            Rect run_box = Rect::nothing();
            auto emit = [&] {
                // Each box is drawn one point larger on all sides than the glyph run it covers.
                if (open) mesh.add_textured_rect(run_box.expanded(1.0f), Rect{{0, 0}, {0, 0}}, run_colour);
                open = false;
            };
            for (const LaidGlyph& g : row.glyphs) {
                const Srgba8 bg = sections[g.section_index].format.background;
                if (bg.is_transparent()) {
                    emit();
                    continue;
                }
                // The top of the line box is the baseline less the chain's ascent, the same
                // reference the underline and strikethrough heights use.
                const float top = g.pos.y - g.chain_ascent;
                const Rect box{{g.pos.x, top}, {g.max_x(), top + g.line_height}};
                // Neighbours share one rectangle only if colour, top and bottom agree exactly; a
                // different line height starts a new one.
                if (open && run_colour == bg && run_box.min.y == box.min.y && run_box.max.y == box.max.y) {
                    run_box.max.x = box.max.x;
                } else {
                    emit();
                    open = true;
                    run_colour = bg;
                    run_box = box;
                }
            }
            emit();
        }
        row.first_glyph_index = mesh.indices.size();
        // The range from here to glyph_vertices.end holds glyph quads only, as backgrounds come
        // before it and lines after it.
        row.glyph_vertices.start = mesh.vertices.size();
        // Counting the inked glyphs first allows one exact resize, after which the quads are
        // written through raw pointers. Nothing may resize the mesh until that loop is done, or
        // the pointers would dangle.
        std::size_t inked = 0;
        for (const LaidGlyph& g : row.glyphs) inked += g.uv.is_nothing() ? 0 : 1;
        std::size_t vi = mesh.vertices.size(), ii = mesh.indices.size();
        mesh.vertices.resize(vi + 4 * inked);
        mesh.indices.resize(ii + 6 * inked);
        Vertex* vertex = mesh.vertices.data();
        std::uint32_t* index = mesh.indices.data();
        for (const LaidGlyph& g : row.glyphs) {
            if (g.uv.is_nothing()) continue;
            const SectionFormat& format = sections[g.section_index].format;
            // Only the corner is snapped and the size is kept as it is, so the quad starts on a
            // whole pixel without being stretched.
            const Point2 lt{snap(g.pos.x + g.uv.offset.x, p_), snap(g.pos.y + g.uv.offset.y, p_)};
            const Point2 rb{lt.x + g.uv.size.x, lt.y + g.uv.size.y};
            const float u0 = g.uv.min[0], v0 = g.uv.min[1], u1 = g.uv.max[0], v1 = g.uv.max[1];
            const auto i = static_cast<std::uint32_t>(vi);
            // The vertices run top left, top right, bottom left, bottom right. The triangles are
            // 0, 1, 2 and 2, 1, 3, sharing the diagonal.
            index[ii] = i;
            index[ii + 1] = i + 1;
            index[ii + 2] = i + 2;
            index[ii + 3] = i + 2;
            index[ii + 4] = i + 1;
            index[ii + 5] = i + 3;
            ii += 6;
            // An italic quad leans right by a quarter of its height at the top.
            const float d = format.italics ? 0.25f * (rb.y - lt.y) : 0.0f;
            vertex[vi++] = {{lt.x + d, lt.y}, {u0, v0}, format.color};
            vertex[vi++] = {{rb.x + d, lt.y}, {u1, v0}, format.color};
            vertex[vi++] = {{lt.x, rb.y}, {u0, v1}, format.color};
            vertex[vi++] = {{rb.x, rb.y}, {u1, v1}, format.color};
        }
        row.glyph_vertices.end = mesh.vertices.size();
        if (any_underline)
            stroke_runs(
                row, p_, [&](const LaidGlyph& g) -> const StrokeSpec& { return sections[g.section_index].format.underline; },
                [](const LaidGlyph& g) { return g.pos.y - g.chain_ascent + g.line_height; }, mesh);
        if (any_strike)
            stroke_runs(
                row, p_,
                [&](const LaidGlyph& g) -> const StrokeSpec& { return sections[g.section_index].format.strikethrough; },
                [](const LaidGlyph& g) { return g.pos.y - g.chain_ascent + 0.5f * g.line_height; }, mesh);
        Rect bounds = Rect::nothing();
        for (const Vertex& v : mesh.vertices) {
            // NaN positions are ignored, as a minimum and maximum that skip NaN would.
            if (v.pos.x < bounds.min.x) bounds.min.x = v.pos.x;
            if (v.pos.x > bounds.max.x) bounds.max.x = v.pos.x;
            if (v.pos.y < bounds.min.y) bounds.min.y = v.pos.y;
            if (v.pos.y > bounds.max.y) bounds.max.y = v.pos.y;
        }
        row.vertex_bounds = bounds;
    }
    for (const TextRow& row : rows_) {
        out.vertex_count += row.mesh.vertices.size();
        out.index_count += row.mesh.indices.size();
        // Rows without vertices have empty bounds and must not extend the total.
        if (!row.mesh.vertices.empty()) {
            out.vertex_bounds.extend(row.vertex_bounds.min);
            out.vertex_bounds.extend(row.vertex_bounds.max);
        }
    }
}

// Runs the steps in their fixed order. Eliding comes before aligning because it changes the last
// row's width, and the meshes come last because they copy the final positions.
LaidOutText Layout::run(std::shared_ptr<const TextJob> shared) {
    p_ = store_.pixels_per_point();
    if (job_.row_limit == 0) return empty_result(std::move(shared), p_);
    place_glyphs();
    make_rows();
    elide();
    align_rows();
    place_vertically();
    LaidOutText out;
    out.pixels_per_point = p_;
    out.truncated = truncated_;
    build_meshes(out);
    float left = left_, right = right_, bottom = bottom_;
    if (job_.round_output) {
        for (TextRow& row : rows_)
            row.rect = Rect{{round32(row.rect.min.x), round32(row.rect.min.y)},
                            {round32(row.rect.max.x), round32(row.rect.max.y)}};
        // Judged on the unrounded edges: text more than a point over the wrap width, such as one
        // unbreakable glyph, keeps its real size in the result.
        const bool much_too_wide = (right - left) > job_.wrap_width + 1.0f;
        left = round32(left);
        right = round32(right);
        bottom = round32(bottom);
        // Otherwise the right edge is held to the wrap width and rounded down: with left at 0 and
        // a width of 100.02, the limit becomes 3200 / 32 = 100, so the reported size never passes
        // the width asked for.
        if (!much_too_wide) right = std::floor(std::fmin(right, left + job_.wrap_width) * 32.0f) / 32.0f;
    }
    out.rect = Rect{{left, 0}, {right, bottom}};
    out.rows = std::move(rows_);
    // Moved last, since job_ refers to the object this pointer keeps alive.
    out.job = std::move(shared);
    return out;
}

}  // namespace

// Includes the no-break space, which callers that look for breaks must exclude themselves, but not
// the zero-width space U+200B.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Decodes the character at i and moves i past it; i must be inside the text. Malformed input gives
// U+FFFD and moves on a single byte, so decoding picks up again at the next valid start.
char32_t decode_utf8(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    std::size_t len = 0;
    char32_t c = 0;
    char32_t min = 0;
    // The lead byte gives the length and top bits, and `min` is the smallest value that needs this
    // length. C3 A9 starts with c = 3 and ends as 3 * 64 + 41 = 0xE9.
    if ((b0 & 0xE0) == 0xC0) { len = 2; c = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; c = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { len = 4; c = b0 & 0x07; min = 0x10000; }
    // A length of 0 means a stray continuation byte or an invalid lead byte; the other test
    // catches a sequence cut off by the end of the text.
    if (len == 0 || i + len > text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // Rejects overlong forms, such as C0 80 for zero, values beyond Unicode and surrogate halves.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return c;
}

LaidOutText layout_text(FontStore& store, std::shared_ptr<const TextJob> job) {
    // The reference is taken before the pointer is moved; run then holds the job until it goes
    // into the result.
    const TextJob& ref = *job;
    Layout layout(store, ref);
    return layout.run(std::move(job));
}

float max_font_row_height(const TextJob& job, Fonts& fonts) { return fonts.max_font_row_height(job); }

void stroke_row_line(float pixels_per_point, Point2 a, Point2 b, const StrokeSpec& stroke, Mesh& mesh) {
    Polyline line;
    push_segment(line, a, b);
    OutlineSpec outline;
    // An invisible stroke leaves the outline at its defaults instead of passing on its width and
    // colour.
    if (!stroke.is_invisible()) {
        outline.width = stroke.width;
        outline.colour = stroke.colour;
    }
    outline.placement = StrokePlacement::Middle;
    // The first argument is the size of one physical pixel in points: 0.5 at a scale of 2.
    paint_polyline(1.0f / pixels_per_point, line, false, outline, Srgba8{}, mesh);
}

}  // namespace quorvane::paint
