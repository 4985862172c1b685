/*
 * Computes the window icon pixel by pixel and turns text into identicon cells, using no drawing
 * toolkit. For the icon, each pixel centre is mapped onto the 32-unit grid, dropped if outside the
 * rounded square, then coloured by its distance to the strokes and their end points. For an
 * identicon, the caller hashes the text once and asks for each cell with that hash.
 */
#include "ui/marks.h"

#include <algorithm>
#include <cmath>

namespace quorvane::ui {

namespace {

struct P {
    float x, y;
};

// The mark's three strokes on its 32-unit grid.
constexpr P kMarkPoints[4] = {{8.5f, 25.f}, {8.5f, 7.f}, {23.5f, 25.f}, {23.5f, 7.f}};

float distance(P a, P b) { return std::hypot(a.x - b.x, a.y - b.y); }

float distance_to_segment(P p, P a, P b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    // A segment of zero length would divide by zero, so t stays 0 and the distance is to a. The
    // clamp below measures points beyond an end to that end, which rounds the strokes' tips.
    float t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.f;
    t = std::clamp(t, 0.f, 1.f);
    return distance(p, {a.x + t * dx, a.y + t * dy});
}

}  // namespace

shell::WindowImage make_window_icon() {
    shell::WindowImage image;
    image.width = 64;
    image.height = 64;
    image.rgba.assign(64 * 64 * 4, 0);
    for (int i = 0; i < 64; ++i) {
        for (int j = 0; j < 64; ++j) {
            // Two pixels per unit, sampled at the centre: pixel 0 lies at 0.25, pixel 63 at 31.75.
            const P g{(j + 0.5f) / 2.f, (i + 0.5f) / 2.f};
            // A 9-unit half-width plus the radius of 7 reaches the grid's edge at 16. Pixel (0, 0)
            // gives 6.75 on both axes, about 9.5 together, so the corner stays clear.
            const float dx = std::max(std::fabs(g.x - 16.f) - 9.f, 0.f);
            const float dy = std::max(std::fabs(g.y - 16.f) - 9.f, 0.f);
            if (std::hypot(dx, dy) > 7.f) continue;  // outside the rounded square: transparent
            float d = distance_to_segment(g, kMarkPoints[0], kMarkPoints[1]);
            d = std::min(d, distance_to_segment(g, kMarkPoints[1], kMarkPoints[2]));
            d = std::min(d, distance_to_segment(g, kMarkPoints[2], kMarkPoints[3]));
            std::uint8_t r = 0x00, gr = 0xa3, b = 0xbf;
            // Tested before the white strokes, because the last stroke ends inside this disc and
            // would otherwise paint over it.
            if (distance(g, kMarkPoints[3]) < 4.6f) {
                r = 0xff, gr = 0xc4, b = 0x00;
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
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

bool identicon_cell(std::uint32_t hash, int column, int row) {
    // Columns 3 and 4 mirror 1 and 0, so only the low 15 bits matter: column 3, row 2 reads bit 5
    // + 2 = 7.
    const int source = column <= 2 ? column : 4 - column;
    const std::uint32_t bits = hash >> (5 * source);
    return (bits >> row) & 1u;
}

}  // namespace quorvane::ui
