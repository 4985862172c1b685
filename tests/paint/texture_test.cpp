/*
 * Follows texture data from font coverage to the changes handed to a renderer. Float texels become
 * RGBA bytes by one of two encodings chosen by sign: grey coverage from zero up, and packed
 * subpixel channels below zero. The manager gives out ids, remembers sizes and queues updates and
 * frees until take_changes empties the queue. Handles then look up their size through the shared
 * manager.
 */
#include "paint/texture_manager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "paint/image.h"

namespace quorvane::paint {
namespace {

std::array<std::uint8_t, 4> convert(float texel) {
    const auto bytes = font_image_to_srgba(std::vector<float>{texel}, coverage_gamma_exponent);
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

using Bytes = std::array<std::uint8_t, 4>;

TEST(CoverageToRgba, GreyCoverageIsWhitePremultiplied) {
    struct Case {
        float texel;
        std::uint8_t a;
    };
    // The gamma curve lifts low coverage, so 0.5 gives 174 and not 128. Values above 1 are
    // clamped, and NaN counts as empty.
    for (const Case& c : {Case{0, 0}, Case{0.01f, 20}, Case{0.25f, 119}, Case{0.5f, 174}, Case{1, 255}, Case{2, 255},
                          Case{NAN, 0}}) {
        EXPECT_EQ(convert(c.texel), (Bytes{c.a, c.a, c.a, c.a})) << c.texel;
    }
}

TEST(CoverageToRgba, PackedSubpixelTexels) {
    // Decoding negates the texel and subtracts 1, then reads red from the low byte, green from the
    // next and blue from the third. Alpha is the rounded mean: (10 + 20 + 30 + 1) / 3 = 20.
    EXPECT_EQ(convert(-(10.0f + 20.0f * 256 + 30.0f * 65536) - 1), (Bytes{10, 20, 30, 20}));
    // The extra -1 keeps three empty channels negative, apart from a grey texel of 0.
    EXPECT_EQ(convert(-1.0f), (Bytes{0, 0, 0, 0}));
    // 16777216 is 2^24, and one less has all 24 bits set. A float holds whole numbers exactly up
    // to 2^24, so no packed value loses bits.
    EXPECT_EQ(convert(-16777216.0f), (Bytes{255, 255, 255, 255}));
    // Zero with its sign set is empty; between -1 and 0 the packing wraps to full coverage.
    EXPECT_EQ(convert(-0.0f), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(convert(-0.5f), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(convert(-NAN), (Bytes{0, 0, 0, 0}));
}

TEST(CoverageToRgba, PackingRoundTripsEveryChannelValue) {
    std::vector<float> texels;
    for (int v = 0; v < 256; ++v) {
        texels.push_back(pack_subpixel_texel(std::uint8_t(v), 0, 0));
        texels.push_back(pack_subpixel_texel(0, std::uint8_t(v), 0));
        texels.push_back(pack_subpixel_texel(0, 0, std::uint8_t(v)));
        // Mixes three different channels, so a carry or a swap between neighbouring bytes would
        // show.
        texels.push_back(pack_subpixel_texel(std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t(v / 2)));
    }
    // Leftover bytes must not survive: appending would make the size three too large and shift
    // every texel.
    std::vector<std::uint8_t> bytes{1, 2, 3};  // replaced
    font_image_to_srgba(texels, coverage_gamma_exponent, bytes);
    ASSERT_EQ(bytes.size(), texels.size() * 4);
    for (int v = 0; v < 256; ++v) {
        // Four texels were pushed for each v, at four bytes each, hence the stride of 16.
        const std::uint8_t* b = &bytes[16 * v];
        EXPECT_EQ((Bytes{b[0], b[1], b[2]}), (Bytes{std::uint8_t(v), 0, 0})) << v;
        EXPECT_EQ((Bytes{b[4], b[5], b[6]}), (Bytes{0, std::uint8_t(v), 0})) << v;
        EXPECT_EQ((Bytes{b[8], b[9], b[10]}), (Bytes{0, 0, std::uint8_t(v)})) << v;
        EXPECT_EQ((Bytes{b[12], b[13], b[14]}), (Bytes{std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t(v / 2)}))
            << v;
        // For v = 100 the channels are 100, 155 and 50, so alpha is (305 + 1) / 3 = 102.
        EXPECT_EQ(b[15], (v + (255 - v) + v / 2 + 1) / 3) << v;
    }
}

TEST(CoverageImage, RegionCopiesRows) {
    CoverageImage img(4, 3);
    for (std::size_t y = 0; y < 3; ++y)
        for (std::size_t x = 0; x < 4; ++x) img.at(x, y) = float(10 * y + x);
    // The second argument is a size, not a corner: columns 1 to 2 of rows 1 to 2.
    const CoverageImage r = img.region({1, 1}, {2, 2});
    EXPECT_EQ(r.size, (std::array<std::size_t, 2>{2, 2}));
    EXPECT_EQ(r.texels, (std::vector<float>{11, 12, 21, 22}));
    EXPECT_EQ(img.region({0, 0}, {4, 3}).texels, img.texels);
}

TEST(CoverageImageDeathTest, RegionOutsideStops) {
    CoverageImage img(4, 3);
    // Each call breaks one bound: 3 + 2 exceeds the width of 4, and below 2 + 2 exceeds the height
    // of 3.
    EXPECT_DEATH(img.region({3, 0}, {2, 1}), "assertion failed: x \\+ w <= self.width\\(\\)");
    EXPECT_DEATH(img.region({0, 2}, {1, 2}), "assertion failed: y \\+ h <= self.height\\(\\)");
}

TextureImage coverage(std::size_t w, std::size_t h) { return CoverageImage(w, h); }

// A one-texel patch at column x. The position makes it partial; without one an update replaces the
// whole image.
TextureUpdate partial(std::size_t x) { return {coverage(1, 1), {}, std::array<std::size_t, 2>{x, 0}}; }

TEST(TextureManager, AllocateReleaseAndLookup) {
    TextureManager m;
    const TextureId a = m.allocate("atlas", coverage(1024, 32), {});
    const TextureId b = m.allocate("picture", std::make_shared<const RgbaImage>(RgbaImage{{3, 2}, {}}), {});
    EXPECT_EQ(a, TextureId::managed(0));
    EXPECT_EQ(b, TextureId::managed(1));
    ASSERT_TRUE(m.lookup(b));
    EXPECT_EQ(m.lookup(b)->size, (std::array<std::size_t, 2>{3, 2}));
    EXPECT_EQ(m.lookup(b)->name, "picture");
    // The count starts at one, so a single release is enough to free the texture.
    EXPECT_EQ(m.lookup(b)->retain_count, 1u);

    m.release(a);
    EXPECT_FALSE(m.lookup(a));
    m.release(a);  // unknown now: ignored
    m.release(TextureId::user(5));
    const TextureChanges changes = m.take_changes();
    // Releasing a does not withdraw its queued image, so both updates are still delivered along
    // with the free.
    EXPECT_EQ(changes.updates.size(), 2u);
    // The second release and the user id add nothing: a is listed once.
    EXPECT_EQ(changes.frees, (std::vector<TextureId>{a}));
    EXPECT_TRUE(m.take_changes().is_empty());

    // Ids are never reused.
    EXPECT_EQ(m.allocate("again", coverage(1, 1), {}), TextureId::managed(2));
}

TEST(TextureManager, WholeImageDiscardsEarlierUpdatesOfItsId) {
    TextureManager m;
    const TextureId a = m.allocate("a", coverage(4, 4), {});
    const TextureId b = m.allocate("b", coverage(4, 4), {});
    // Drops the two creation images, so that the counts below cover just the queued patches.
    m.take_changes();
    m.queue_update(a, partial(1));
    m.queue_update(b, partial(2));
    m.queue_update(a, partial(3));
    EXPECT_EQ(m.lookup(a)->size, (std::array<std::size_t, 2>{4, 4}));  // partial: size kept
    EXPECT_EQ(m.pending().updates.size(), 3u);

    // A whole image makes a's two waiting patches pointless, so they go while b's stays. The new
    // image joins the end, giving the order b, a.
    m.queue_update(a, {coverage(8, 16), {}, std::nullopt});
    EXPECT_EQ(m.lookup(a)->size, (std::array<std::size_t, 2>{8, 16}));
    const TextureChanges changes = m.take_changes();
    ASSERT_EQ(changes.updates.size(), 2u);
    EXPECT_EQ(changes.updates[0].first, b);
    EXPECT_EQ(changes.updates[1].first, a);
    EXPECT_FALSE(changes.updates[1].second.position);

    m.queue_update(TextureId::managed(99), partial(0));  // unknown: dropped
    EXPECT_TRUE(m.pending().is_empty());
}

TEST(TextureChanges, AppendKeepsOrder) {
    TextureChanges first;
    first.updates.emplace_back(TextureId::managed(0), partial(0));
    first.frees.push_back(TextureId::managed(3));
    TextureChanges second;
    second.updates.emplace_back(TextureId::managed(1), partial(1));
    second.frees.push_back(TextureId::managed(4));
    first.append(std::move(second));
    ASSERT_EQ(first.updates.size(), 2u);
    EXPECT_EQ(first.updates[1].first, TextureId::managed(1));
    EXPECT_EQ(first.frees, (std::vector<TextureId>{TextureId::managed(3), TextureId::managed(4)}));
}

TEST(TextureHandle, SizesFromTheSharedManager) {
    auto shared = std::make_shared<SharedTextureManager>();
    const TextureId id = shared->manager.allocate("a", coverage(16, 8), {});
    EXPECT_EQ(texture_handle_size({shared, id}), (std::array<std::size_t, 2>{16, 8}));
    // Counted as four bytes per texel, the RGBA size, although the image holds one float for each:
    // 16 * 8 * 4 = 512.
    EXPECT_EQ(texture_handle_byte_size({shared, id}), 16u * 8u * 4u);
    // An unknown id yields zero sizes instead of an error, so a handle whose texture is gone can
    // still be asked.
    EXPECT_EQ(texture_handle_size({shared, TextureId::managed(5)}), (std::array<std::size_t, 2>{0, 0}));
    EXPECT_EQ(texture_handle_byte_size({shared, TextureId::managed(5)}), 0u);
}

}  // namespace
}  // namespace quorvane::paint
