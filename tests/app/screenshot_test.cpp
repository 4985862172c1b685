/*
 * Exercises the screenshot path without a window: storing RGBA pixels as an RGB PNG, the per-frame
 * choice to wait, request an image, close or fail, and the frames that click a menu. The PNG is
 * decoded again with libpng and compared pixel by pixel. The step tests pass in the current time,
 * so a 61 s timeout is reached without sleeping. Each step also advances the frame count in the
 * state it is given.
 */
#include "app/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>

#include "fixtures/temp_dir.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The casts wrap each value modulo 256: pixel 34, the last of a 7x5 image, is (34, 102, 221). The
// channels run differently, so swapped channels or shifted pixels fail the comparison.
shell::WindowImage gradient(int w, int h) {
    shell::WindowImage image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (int i = 0; i < w * h; ++i) {
        image.rgba[i * 4 + 0] = static_cast<std::uint8_t>(i);
        image.rgba[i * 4 + 1] = static_cast<std::uint8_t>(i * 3);
        image.rgba[i * 4 + 2] = static_cast<std::uint8_t>(255 - i);
        image.rgba[i * 4 + 3] = 17;  // dropped
    }
    return image;
}

TEST(ScreenshotPng, WritesRgbThatReadsBack) {
    testing::TempDir dir;
    const auto path = dir / "shot.txt";  // the name is not checked
    dir.write("shot.txt", std::string(100000, 'x'));  // an existing file is truncated
    const auto image = gradient(7, 5);
    ASSERT_TRUE(write_png_rgb(path, image).ok());

    png_image read{};
    read.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&read, path.c_str()));
    EXPECT_EQ(read.width, 7u);
    EXPECT_EQ(read.height, 5u);
    EXPECT_EQ(read.format & PNG_FORMAT_FLAG_ALPHA, 0u);
    EXPECT_NE(read.format & PNG_FORMAT_FLAG_COLOR, 0u);
    // Until here format described the stored file; from now on it selects the output. It must be
    // set before PNG_IMAGE_SIZE, which then gives 7 * 5 * 3 = 105 bytes.
    read.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(read));
    ASSERT_TRUE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr));
    for (int i = 0; i < 35; ++i) {
        ASSERT_EQ(pixels[i * 3 + 0], image.rgba[i * 4 + 0]);
        ASSERT_EQ(pixels[i * 3 + 1], image.rgba[i * 4 + 1]);
        ASSERT_EQ(pixels[i * 3 + 2], image.rgba[i * 4 + 2]);
    }
}

TEST(ScreenshotPng, MissingFolderGivesTheSystemMessage) {
    testing::TempDir dir;
    auto result = write_png_rgb(dir / "no-such-folder" / "a.png", gradient(2, 2));
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().find("(os error 2)"), std::string::npos) << result.error();
}

TEST(ScreenshotStep, RequestsOnceFromFrame120WhenIdleOrLate) {
    const auto t0 = Clock::now();
    struct Case {
        // The step counts its own frame before deciding, so 119 here is judged as frame 120.
        std::uint32_t frames_before;
        bool idle;
        std::chrono::seconds elapsed;
        ScreenshotOutcome outcome;
    };
    const Case cases[] = {
        {118, true, 1s, ScreenshotOutcome::Wait},            // frame 119
        {119, true, 1s, ScreenshotOutcome::RequestImage},    // frame 120, idle
        {119, false, 5s, ScreenshotOutcome::Wait},           // busy and early
        {300, false, 21s, ScreenshotOutcome::RequestImage},  // busy but past 20 s
        {300, false, 61s, ScreenshotOutcome::Fail},          // past 60 s
    };
    for (const auto& c : cases) {
        ScreenshotState state{"unused.png", t0, c.frames_before, false};
        auto step = screenshot_frame_step(state, std::nullopt, c.idle, t0 + c.elapsed);
        EXPECT_EQ(step.outcome, c.outcome) << c.frames_before << " " << c.elapsed.count();
        EXPECT_EQ(state.frame_count, c.frames_before + 1);
    }
    // The last field marks the image as already requested: an idle frame 201 then waits instead of
    // asking again, while the 60 s limit still applies.
    ScreenshotState state{"unused.png", t0, 200, true};
    EXPECT_EQ(screenshot_frame_step(state, std::nullopt, true, t0 + 2s).outcome, ScreenshotOutcome::Wait);
    auto late = screenshot_frame_step(state, std::nullopt, true, t0 + 61s);
    EXPECT_EQ(late.outcome, ScreenshotOutcome::Fail);
    EXPECT_EQ(late.message, "A imagem da janela não ficou pronta a tempo.");
}

TEST(ScreenshotStep, ImageIsWrittenOrTheFailureReported) {
    testing::TempDir dir;
    const auto t0 = Clock::now();
    ScreenshotState good{dir / "out.png", t0, 130, true};
    EXPECT_EQ(screenshot_frame_step(good, gradient(4, 4), true, t0 + 3s).outcome, ScreenshotOutcome::Close);
    EXPECT_TRUE(std::filesystem::exists(dir / "out.png"));

    ScreenshotState bad{dir / "missing" / "out.png", t0, 130, true};
    auto step = screenshot_frame_step(bad, gradient(4, 4), true, t0 + 3s);
    EXPECT_EQ(step.outcome, ScreenshotOutcome::Fail);
    // rfind from position 0 is a prefix test; the system's own text after it is left open.
    EXPECT_EQ(step.message.rfind("Não foi possível salvar a imagem: ", 0), 0u) << step.message;
}

TEST(ScreenshotStep, MenuClickPressesThenReleases) {
    // An empty result is distinct from false: only frame 61 releases the button.
    EXPECT_EQ(menu_click_for_frame(59), std::nullopt);
    EXPECT_EQ(menu_click_for_frame(60), true);
    EXPECT_EQ(menu_click_for_frame(61), false);
    EXPECT_EQ(menu_click_for_frame(62), std::nullopt);
}

}  // namespace
}  // namespace quorvane
