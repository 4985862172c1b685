/*
 * Builds the marks in two ways. The window icon is computed pixel by pixel into an RGBA buffer,
 * while the other painters append vector shapes to a ShapeList, which add_shapes passes to a draw
 * list in the same order, so later shapes cover earlier ones. A status badge that needs a
 * character gets it through text layout after its square is drawn. The app mark's geometry exists
 * both in the icon's constants and in paint_app_mark, so a change to one must be repeated in the
 * other.
 */
#include "ui/kit/marks.h"

#include <algorithm>
#include <cmath>

#include "paint/text/text_layout_types.h"
#include "shell/bridge.h"
#include "ui/kit/style.h"

namespace quorvane::ui {

namespace {

struct P {
    float x, y;
};

// The mark's three strokes on its 32-unit grid.
constexpr P kMarkPoints[4] = {{8.5f, 25.f}, {8.5f, 7.f}, {23.5f, 25.f}, {23.5f, 7.f}};

float distance(P a, P b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Projects p onto the line through a and b, then clamps t to 0..1 so that points beyond an end
// measure to that end, which gives strokes round caps. Coinciding ends would divide by zero, so t
// stays 0 there.
float distance_to_segment(P p, P a, P b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.f;
    t = std::clamp(t, 0.f, 1.f);
    return distance(p, {a.x + t * dx, a.y + t * dy});
}

}  // namespace

shell::WindowImage make_window_icon() {
    shell::WindowImage image;
    image.width = 64;
    image.height = 64;
    // All zero is transparent, so pixels skipped below need no write.
    image.rgba.assign(64 * 64 * 4, 0);
    for (int i = 0; i < 64; ++i) {
        for (int j = 0; j < 64; ++j) {
            // Two pixels per grid unit, sampled at the pixel's centre: column 0 is 0.25 and column
            // 63 is 31.75.
            const P g{(j + 0.5f) / 2.f, (i + 0.5f) / 2.f};
            // Distance beyond an inner square of half-side 9; adding the radius 7 reaches the edge
            // at 16. The corner pixel at (0.25, 0.25) gives 6.75 on both axes, about 9.5 in all,
            // and stays transparent.
            const float dx = std::max(std::fabs(g.x - 16.f) - 9.f, 0.f);
            const float dy = std::max(std::fabs(g.y - 16.f) - 9.f, 0.f);
            if (std::hypot(dx, dy) > 7.f) continue;  // outside the rounded square: transparent
            float d = distance_to_segment(g, kMarkPoints[0], kMarkPoints[1]);
            d = std::min(d, distance_to_segment(g, kMarkPoints[1], kMarkPoints[2]));
            d = std::min(d, distance_to_segment(g, kMarkPoints[2], kMarkPoints[3]));
            std::uint8_t r = kAppMarkBackground.r, gr = kAppMarkBackground.g, b = kAppMarkBackground.b;
            // Tested before the white strokes, because the last stroke ends at this node's centre
            // and would otherwise paint over it.
            if (distance(g, kMarkPoints[3]) < 4.6f) {
                r = kAppMarkNode.r, gr = kAppMarkNode.g, b = kAppMarkNode.b;
            } else if (d < 1.6f || distance(g, kMarkPoints[0]) < 3.6f || distance(g, kMarkPoints[1]) < 3.6f ||
                       distance(g, kMarkPoints[2]) < 3.6f) {
                r = gr = b = 0xff;
            }
            std::uint8_t* px = &image.rgba[(i * 64 + j) * 4];
            px[0] = r;
            px[1] = gr;
            px[2] = b;
            px[3] = 0xff;
        }
    }
    return image;
}

std::uint32_t identicon_hash(std::string_view text) {
    std::uint32_t h = 2166136261u;
    // Unsigned bytes matter: a signed char above 127 would be sign-extended and flip the upper
    // bits of the hash too.
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Columns 3 and 4 mirror 1 and 0, so the pattern is symmetric and uses only the low 15 bits, five
// per source column. Column 3, row 4 reads source column 1, which is bit 9.
bool identicon_cell(std::uint32_t hash, int column, int row) {
    const int source = column <= 2 ? column : 4 - column;
    const std::uint32_t bits = hash >> (5 * source);
    return (bits >> row) & 1u;
}

}  // namespace quorvane::ui

namespace quorvane::ui {

namespace {

using paint::Point2;
using paint::Rect;
using paint::Shape;
using paint::Srgba8;

void add_segment(ShapeList& out, Point2 a, Point2 b, float width, Srgba8 colour) {
    out.push_back(Shape{Shape::Segment{{a, b}, {width, colour}}});
}

void add_disc(ShapeList& out, Point2 centre, float radius, Srgba8 colour) {
    out.push_back(Shape{Shape::Circle{centre, radius, colour, {}}});
}

std::uint8_t rounded_radius(float r) {
    // Written as a negation so that NaN also gives 0; the cap at 255 keeps the cast in range.
    if (!(r > 0)) return 0;
    return static_cast<std::uint8_t>(std::min(std::round(r), 255.f));
}

}  // namespace

void paint_app_mark(ShapeList& out, const paint::Rect& rect, bool with_background) {
    const Point2 c = rect.center();
    // With a NaN height the width alone sets the scale.
    const float s = std::isnan(rect.height()) ? rect.width() : std::min(rect.width(), rect.height());
    const float g = s / 32.f;
    if (with_background) {
        Shape::Rectangle square;
        square.rect = Rect::from_center_size(c, {s, s});
        square.corner_radii = Shape::CornerRadii::same(rounded_radius(7.f * g));
        square.fill = kAppMarkBackground;
        out.push_back(Shape{square});
    }
    // Grid point (16, 16) lands on the rectangle's centre. At a side of 64, g is 2 and grid x 8.5
    // lies 15 points left of it.
    const auto at = [&](float gx, float gy) { return Point2{c.x + (gx - 16.f) * g, c.y + (gy - 16.f) * g}; };
    const Point2 p0 = at(8.5f, 25.f), p1 = at(8.5f, 7.f), p2 = at(23.5f, 25.f), p3 = at(23.5f, 7.f);
    add_segment(out, p0, p1, 3.f * g, Srgba8::white());
    add_segment(out, p1, p2, 3.f * g, Srgba8::white());
    add_segment(out, p2, p3, 3.f * g, Srgba8::white());
    // Nodes follow the strokes to cover their ends.
    add_disc(out, p0, 3.6f * g, Srgba8::white());
    add_disc(out, p1, 3.6f * g, Srgba8::white());
    add_disc(out, p2, 3.6f * g, Srgba8::white());
    add_disc(out, p3, 4.6f * g, kAppMarkNode);
}

paint::Srgba8 status_badge_fill(char32_t letter) {
    switch (letter) {
        case U'?': return kBadgeUntracked;
        case U'A': return kBadgeAdded;
        case U'C':
        case U'R': return kBadgeRenamed;
        case U'D':
        case U'U': return kDanger;
        default: return kBadgeModified;
    }
}

// Both results are ASCII, which add_status_badge relies on when it narrows them to a char.
std::optional<char32_t> status_badge_character(char32_t letter) {
    if (letter == U'?') return U'?';
    if (letter == U'U') return U'!';
    return std::nullopt;
}

void paint_status_badge(ShapeList& out, float x, float y, char32_t letter) {
    Shape::Rectangle square;
    square.rect = Rect{{x - 7.f, y - 7.f}, {x + 7.f, y + 7.f}};
    square.corner_radii = Shape::CornerRadii::same(3);
    square.fill = status_badge_fill(letter);
    out.push_back(Shape{square});
    const auto line = [&](float ax, float ay, float bx, float by) {
        add_segment(out, {x + ax, y + ay}, {x + bx, y + by}, 1.8f, Srgba8::white());
    };
    switch (letter) {
        case U'?':
        case U'U': break;  // a character, laid out by the caller
        case U'A':
            line(-3.5f, 0, 3.5f, 0);
            line(0, -3.5f, 0, 3.5f);
            break;
        case U'D': line(-3.5f, 0, 3.5f, 0); break;
        case U'C':
        case U'R':
            line(-3.5f, 0, 3.f, 0);
            line(0.5f, -3.f, 3.5f, 0);
            line(0.5f, 3.f, 3.5f, 0);
            break;
        // Any other letter gets a rising diagonal with a short tick at its lower left end.
        default:
            line(-3.f, 3.f, 2.5f, -2.5f);
            line(-3.5f, 3.5f, -2.f, 3.f);
            break;
    }
}

void paint_disclosure_triangle(ShapeList& out, float x, float y, bool open, paint::Srgba8 colour) {
    if (colour.is_transparent()) return;
    Shape::Path path;
    if (open) {
        path.points = {{x - 3.5f, y - 1.8f}, {x, y + 1.8f}, {x + 3.5f, y - 1.8f}};
    } else {
        path.points = {{x - 1.8f, y - 3.5f}, {x + 1.8f, y}, {x - 1.8f, y + 3.5f}};
    }
    // Left open so that only the two arms are stroked, not the side joining their ends.
    path.closed = false;
    path.stroke.width = 1.6f;
    path.stroke.colour = colour;
    out.push_back(Shape{std::move(path)});
}

void paint_identicon(ShapeList& out, const paint::Rect& rect, std::string_view text) {
    const std::uint32_t h = identicon_hash(text);
    Shape::Rectangle back;
    back.rect = rect;
    back.fill = kIdenticonBackground;
    out.push_back(Shape{back});
    // Five cells of a sixth of the width leave half a cell as margin: a width of 60 gives cells of
    // 10 from 5 to 55. Rows use the same size, so the margins match only in a square rect.
    const float c = rect.width() / 6.f;
    for (int column = 0; column < 5; ++column) {
        for (int row = 0; row < 5; ++row) {
            if (!identicon_cell(h, column, row)) continue;
            Shape::Rectangle cell;
            cell.rect = Rect::from_min_size({rect.min.x + (column + 0.5f) * c, rect.min.y + (row + 0.5f) * c}, {c, c});
            cell.fill = kIdenticonCell;
            out.push_back(Shape{cell});
        }
    }
}

void add_shapes(ImDrawList* list, const ShapeList& shapes) {
    for (const auto& shape : shapes) shell::add_shape(list, shape);
}

void add_centred_text(ImDrawList* list, const std::string& text, const paint::FontSpec& font, paint::Srgba8 colour,
                      paint::Point2 centre) {
    // The laid-out text's own centre is subtracted from the target, as its rectangle need not
    // start at the origin. A failed or empty layout draws nothing.
    auto laid = shell::fonts().layout_no_wrap(text, font, colour);
    if (!laid || laid->rows.empty()) return;
    const auto middle = laid->rect.center();
    shell::add_shape(list, Shape{Shape::Text{{centre.x - middle.x, centre.y - middle.y}, laid, {}, colour}});
}

void add_status_badge(ImDrawList* list, float x, float y, char32_t letter) {
    ShapeList shapes;
    paint_status_badge(shapes, x, y, letter);
    add_shapes(list, shapes);
    if (auto character = status_badge_character(letter)) {
        add_centred_text(list, std::string(1, static_cast<char>(*character)),
                         bold_font(kSmallTextSize), Srgba8::white(), {x, y});
    }
}

}  // namespace quorvane::ui
