/*
 * Pins the layout rules of the texture atlas: rectangles are packed into rows with a one-texel
 * gap, the image doubles in height when a row reaches its end, and an overflow restarts packing a
 * third of the way down. Allocation moves the cursor and marks texels as changed, and take_delta
 * hands over that change and clears it. Tests that want a partial delta therefore take the initial
 * whole-image one first. The overflow tests swap the process-wide log receiver and put the old one
 * back at the end.
 */
#include "paint/texture_atlas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paint/log.h"

namespace quorvane::paint {
namespace {

using Pos = std::array<std::size_t, 2>;

// Global because the receiver is a plain function with nowhere to keep state. It outlives a test,
// so a test that compares it must clear it first.
std::vector<std::string> g_warnings;
void record_warning(LogLevel level, std::string_view, std::string_view message) {
    if (level == LogLevel::Warn) g_warnings.emplace_back(message);
}

// std::get throws when the update holds another kind of image, which fails the calling test.
const CoverageImage& delta_image(const TextureUpdate& u) { return std::get<CoverageImage>(u.image); }

TEST(TextureAtlas, NewAtlasHasWhiteTexelAndDiscs) {
    TextureAtlas atlas(2048, 32);
    EXPECT_EQ(atlas.image().at(0, 0), 1.0f);
    ASSERT_EQ(atlas.discs().size(), 9u);
    // The radii grow by the square root of two: entry i is 2^(i/2 - 1), so entry 0 is 0.5 and
    // entry 8 is 8.
    const float radii[] = {0.5f, 0.70710677f, 1.0f, 1.4142135f, 2.0f, 2.828427f, 4.0f, 5.656854f, 8.0f};
    for (std::size_t i = 0; i < 9; ++i) EXPECT_NEAR(atlas.discs()[i].r, radii[i], 1e-5f) << i;
    // The first disc: r = 0.5, m = 1, side 3, one texel after the white texel.
    const TextureAtlas::Disc& first = atlas.discs()[0];
    // max is exclusive: the white texel is at x = 0, the gap at 1, and the disc covers 2 to 4.
    EXPECT_EQ(first.min, (Pos{2, 0}));
    EXPECT_EQ(first.max, (Pos{5, 3}));
    EXPECT_EQ(atlas.image().at(3, 1), 1.0f);  // centre
    EXPECT_EQ(atlas.image().at(2, 0), 0.0f);  // corner at distance 1.41
    EXPECT_EQ(atlas.image().at(2, 1), 0.0f);  // edge at distance 1 = r + 0.5

    const TextureAtlas::Disc& four = atlas.discs()[6];
    const std::size_t cx = four.min[0] + 5, cy = four.min[1] + 5;  // m = 5
    EXPECT_EQ(atlas.image().at(cx, cy), 1.0f);
    // Coverage falls linearly as r + 0.5 - d, here 4 + 0.5 - 4 = 0.5.
    EXPECT_FLOAT_EQ(atlas.image().at(cx + 4, cy), 0.5f);  // d = r: half covered

    const auto delta = atlas.take_delta();
    ASSERT_TRUE(delta);
    // No position means the delta replaces the whole image, as a new atlas needs.
    EXPECT_FALSE(delta->position);
    EXPECT_EQ(delta_image(*delta).size, atlas.size());
    EXPECT_EQ(delta->options, TextureAtlas::sampling());
    EXPECT_FALSE(atlas.take_delta());
}

TEST(TextureAtlas, PacksRowsOneTexelApart) {
    TextureAtlas atlas(1024, 64);
    const Pos start = atlas.cursor();
    const Pos a = atlas.allocate(10, 5);
    const Pos b = atlas.allocate(20, 7);
    EXPECT_EQ(a, start);
    // 10 texels of width plus the gap of one put b 11 further right in the same row.
    EXPECT_EQ(b, (Pos{start[0] + 11, start[1]}));
    const std::size_t row_top = start[1];
    // Read before the next allocation, which starts a new row and resets the height. It is not
    // assumed to be 7, because the discs may already have made this row taller.
    const std::size_t tallest = atlas.row_height();
    // Past the right edge: a new row one texel below the tallest rectangle.
    const Pos c = atlas.allocate(1024 - 5, 3);
    EXPECT_EQ(c, (Pos{0, row_top + tallest + 1}));
    EXPECT_EQ(atlas.row_height(), 3u);
}

TEST(TextureAtlas, DeltaIsTheChangedRegion) {
    TextureAtlas atlas(1024, 64);
    atlas.take_delta();
    const Pos p = atlas.allocate(6, 4);
    // Written after the allocation, yet the delta shows it: texels are copied when the delta is
    // taken, not when the rectangle is reserved.
    atlas.image().at(p[0] + 1, p[1] + 2) = 0.75f;
    const auto delta = atlas.take_delta();
    ASSERT_TRUE(delta);
    ASSERT_TRUE(delta->position);
    EXPECT_EQ(*delta->position, p);
    EXPECT_EQ(delta_image(*delta).size, (Pos{6, 4}));
    EXPECT_EQ(delta_image(*delta).at(1, 2), 0.75f);

    const Pos q = atlas.allocate(3, 9);
    const Pos r = atlas.allocate(2, 2);
    const auto both = atlas.take_delta();
    ASSERT_TRUE(both && both->position);
    EXPECT_EQ(*both->position, q);
    // Two changes merge into one bounding box. With r starting 4 right of q, it is 4 + 2 = 6 wide,
    // gap included, and as tall as q.
    EXPECT_EQ(delta_image(*both).size, (Pos{r[0] + 2 - q[0], 9}));
}

TEST(TextureAtlas, GrowsByDoublingTheHeight) {
    struct Case {
        std::size_t row_bottom;
        std::size_t height;
    };
    // The height doubles until it is greater than the row's bottom: 40 needs 64, 64 already
    // touches the end of 64 and needs 128, and 31 still fits in 32.
    for (const Case& c : {Case{40, 64}, Case{64, 128}, Case{31, 32}}) {
        TextureAtlas atlas(2048, 32);
        atlas.take_delta();
        // A new row starting right below the discs' row, reaching c.row_bottom.
        atlas.allocate(2048, 1);
        const std::size_t top = atlas.cursor()[1];
        if (c.row_bottom <= top) continue;
        atlas.take_delta();
        // The next row begins one texel below the current one, so its height is what remains down
        // to row_bottom. If top were 20 with a row height of 1, it would begin at 22 and need 18
        // texels to reach 40.
        atlas.allocate(2048, c.row_bottom - (top + atlas.row_height() + 1));
        EXPECT_EQ(atlas.cursor()[1] + atlas.row_height(), c.row_bottom);
        EXPECT_EQ(atlas.size()[1], c.height) << c.row_bottom;
        const auto delta = atlas.take_delta();
        ASSERT_TRUE(delta);
        // Without growth the delta is a patch with a position; growth changes the image size and
        // forces a whole upload.
        EXPECT_EQ(delta->position.has_value(), c.height == 32) << c.row_bottom;
    }
}

TEST(TextureAtlas, DiscUvFollowTheImageSize) {
    TextureAtlas atlas(2048, 32);
    const auto before = atlas.prepared_discs();
    atlas.allocate(2048, 60);  // grows to 128
    ASSERT_EQ(atlas.size()[1], 128u);
    const auto after = atlas.prepared_discs();
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        // The height went from 32 to 128, so the same texel row has a quarter of its former v. The
        // width is fixed, so u stays. Coordinates fetched before a growth are stale.
        EXPECT_FLOAT_EQ(after[i].uv.max.y, before[i].uv.max.y / 4);
        EXPECT_FLOAT_EQ(after[i].uv.min.x, before[i].uv.min.x);
        EXPECT_EQ(after[i].w, static_cast<float>(atlas.discs()[i].max[0] - atlas.discs()[i].min[0]));
    }
}

// Rectangles are half-open, so ones that merely touch do not overlap: x = 0 with width 10 and x =
// 10 give 10 < 10, which is false.
bool overlaps(Pos a, Pos as, Pos b, Pos bs) {
    return a[0] < b[0] + bs[0] && b[0] < a[0] + as[0] && a[1] < b[1] + bs[1] && b[1] < a[1] + as[1];
}

TEST(TextureAtlas, OverflowRestartsAtTheLeftOfATopThirdRow) {
    g_warnings.clear();
    const LogReceiver previous = set_log_receiver(record_warning);
    TextureAtlas atlas(1024, 1024);
    // Fill rows until the next one would reach below texel row 1024.
    while (atlas.cursor()[1] + atlas.row_height() + 1 + 100 <= 1024) atlas.allocate(1024, 100);
    atlas.allocate(600, 10);  // a row part filled: the cursor stands at x = 601
    EXPECT_FALSE(atlas.overflowed());
    EXPECT_TRUE(g_warnings.empty());

    // 601 + 500 is past the width of 1024, and the loop above ended because no further row of 100
    // fits.
    const Pos big = atlas.allocate(500, 100);  // does not fit on the right nor below
    EXPECT_TRUE(atlas.overflowed());
    EXPECT_EQ(big, (Pos{0, 1024 / 3}));
    EXPECT_EQ(atlas.size()[1], 1024u);  // does not grow
    EXPECT_EQ(g_warnings, (std::vector<std::string>{"Vellix texture atlas overflowed!"}));

    // The glyphs after it never land on it.
    const Pos next = atlas.allocate(300, 20);
    EXPECT_FALSE(overlaps(big, {500, 100}, next, {300, 20})) << next[0] << "," << next[1];
    // Packing goes on from the restarted row: 500 texels and the gap lead to x = 501, with y =
    // 341.
    EXPECT_EQ(next, (Pos{501, 1024 / 3}));
    set_log_receiver(previous);
}

TEST(TextureAtlas, OverflowingRectangleTallerThanTheRoomLeftStaysInsideTheImage) {
    const LogReceiver previous = set_log_receiver(record_warning);
    TextureAtlas atlas(1024, 32);
    atlas.take_delta();
    // Its row would end below texel row 1024: it overflows and restarts at height / 3.
    const Pos tall = atlas.allocate(10, 1100);
    EXPECT_TRUE(atlas.overflowed());
    EXPECT_EQ(tall, (Pos{0, 32 / 3}));
    // The restart row is 10, so the rectangle ends at 1110 and the image must grow even though the
    // atlas has overflowed.
    ASSERT_GE(atlas.size()[1], tall[1] + 1100);
    // The rectangle's last texel, at (9, 1109), has to be a real texel of the image.
    atlas.image().at(tall[0] + 9, tall[1] + 1099) = 1.0f;
    const std::optional<TextureUpdate> delta = atlas.take_delta();
    ASSERT_TRUE(delta.has_value());
    EXPECT_FALSE(delta->position.has_value());  // the image grew: a whole upload
    EXPECT_EQ(delta_image(*delta).size, atlas.size());
    set_log_receiver(previous);
}

TEST(TextureAtlasDeathTest, WidthChecks) {
    EXPECT_DEATH(TextureAtlas(1023, 32), "Tiny texture atlas");
    TextureAtlas ok(1024, 32);
    EXPECT_EQ(ok.size()[0], 1024u);
    // A rectangle wider than the image fits in no row, so this stops the program instead of
    // overflowing.
    EXPECT_DEATH(ok.allocate(1025, 1), "Tried to allocate a 1025 wide glyph in a 1024 wide texture atlas");
}

}  // namespace
}  // namespace quorvane::paint
