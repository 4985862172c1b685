// quorvane-bench tessellate [ROUNDS]: tessellates a frame like a busy history view (2,000 shapes:
// row backgrounds, ref badges, graph dots and lane lines, open and closed paths) at 1.0 and 2.0
// pixels per point, reusing the output buffers between frames as the toolkit does.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench.h"
#include "paint/tessellator.h"
#include "paint/texture_atlas.h"

namespace quorvane::bench {

namespace {

using namespace quorvane::paint;
using Clock = std::chrono::steady_clock;

std::vector<ClippedShape> history_frame() {
    std::vector<ClippedShape> shapes;
    shapes.reserve(2000);
    const Rect table{{0, 80}, {1366, 740}};
    const Rect graph{{0, 80}, {220, 740}};
    const Srgba8 lane_colours[] = {{30, 120, 220, 255}, {220, 80, 40, 255}, {40, 170, 90, 255}, {150, 60, 200, 255}};
    for (int row = 0; shapes.size() < 2000; ++row) {
        const float y = 80.0f + 22.0f * static_cast<float>(row % 30);
        const float x_shift = static_cast<float>(row / 30) * 0.37f;  // rows past the screen repeat, moved a little
        // Row background (every other row) and the selection frame.
        Shape::Rectangle bg;
        bg.rect = {{0, y}, {1366, y + 22}};
        bg.fill = row % 2 ? Srgba8{246, 246, 248, 255} : Srgba8{255, 255, 255, 255};
        shapes.push_back({table, bg});
        // Ref badge: a rounded rectangle with a stroke.
        Shape::Rectangle badge;
        badge.rect = {{230 + x_shift, y + 3}, {310 + x_shift, y + 19}};
        badge.corner_radii = Shape::CornerRadii::same(4);
        badge.fill = {220, 235, 250, 255};
        badge.stroke = {1, {90, 140, 200, 255}};
        shapes.push_back({table, badge});
        // Lane lines through the row and the commit dot.
        for (int lane = 0; lane < 3; ++lane) {
            const float x = 12.0f + 14.0f * static_cast<float>(lane);
            shapes.push_back({graph, Shape::Segment{{{{x, y}, {x, y + 22}}}, {1.5f, lane_colours[lane]}}});
        }
        const float dot_x = 12.0f + 14.0f * static_cast<float>(row % 3);
        shapes.push_back({graph, Shape::Circle{{dot_x, y + 11}, 4.5f, lane_colours[row % 4], {1, {255, 255, 255, 255}}}});
        // A merge curve as an open path, and a closed arrow.
        Shape::Path merge;
        merge.points = {{dot_x, y + 11}, {dot_x + 5, y + 16}, {dot_x + 12, y + 20}, {dot_x + 14, y + 22}};
        merge.stroke = {1.5f, lane_colours[(row + 1) % 4], StrokePlacement::Middle};
        shapes.push_back({graph, merge});
        Shape::Path arrow;
        arrow.points = {{330 + x_shift, y + 6}, {338 + x_shift, y + 11}, {330 + x_shift, y + 16}};
        arrow.closed = true;
        arrow.fill = {80, 80, 80, 255};
        arrow.stroke = {1, Srgba8{40, 40, 40, 255}, StrokePlacement::Middle};
        shapes.push_back({table, arrow});
        // A bigger circle (avatar) that is polygonal, not a disc sprite.
        shapes.push_back({table, Shape::Circle{{360 + x_shift, y + 11}, 9.5f, {200, 180, 160, 255}, {}}});
    }
    shapes.resize(2000);
    return shapes;
}

struct Figures {
    double median_us = 0;
    std::size_t vertices = 0;
};

Figures measure(const std::vector<ClippedShape>& shapes, float ppp, int rounds) {
    const TextureAtlas atlas(2048, 64);
    FrameMeshes frame;
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        Tessellator tess(ppp, TessellationSettings{}, atlas.size(), atlas.prepared_discs());
        tessellate_frame(tess, shapes, frame);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
    Figures f;
    f.median_us = times[times.size() / 2];
    for (const ClippedMesh& m : frame.meshes) {
        if (const auto* mesh = std::get_if<Mesh>(&m.content)) f.vertices += mesh->vertices.size();
    }
    return f;
}

int run_tessellate_bench(const std::vector<std::string>& args) {
    const int rounds = args.empty() ? 300 : std::max(1, std::stoi(args[0]));
    const std::vector<ClippedShape> shapes = history_frame();
    const Figures at1 = measure(shapes, 1.0f, rounds);
    const Figures at2 = measure(shapes, 2.0f, rounds);
    const Figures& worst = at2.median_us > at1.median_us ? at2 : at1;
    std::printf("shapes: %zu\n", shapes.size());
    std::printf("frame_us: %.1f\n", worst.median_us);
    std::printf("vertices: %zu\n", worst.vertices);
    std::printf("shapes_per_ms: %.0f\n", static_cast<double>(shapes.size()) / (worst.median_us / 1000.0));
    std::printf("frame_us_1x: %.1f\n", at1.median_us);
    std::printf("vertices_1x: %zu\n", at1.vertices);
    std::printf("frame_us_2x: %.1f\n", at2.median_us);
    std::printf("vertices_2x: %zu\n", at2.vertices);
    return 0;
}

const BenchRegistration registration("tessellate", "[ROUNDS]: median time of one busy frame's tessellation",
                                     run_tessellate_bench);

}  // namespace

}  // namespace quorvane::bench
