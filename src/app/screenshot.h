#pragma once
// Screenshot mode: when to ask for the window image, writing it as PNG, and the menu click.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"
#include "shell/shell.h"

namespace quorvane {

// Writes the image as an 8-bit RGB PNG (alpha dropped), creating or truncating the file.
Result<void> write_png_rgb(const std::filesystem::path& path, const shell::WindowImage& image);

struct ScreenshotState {
    std::filesystem::path path;
    std::chrono::steady_clock::time_point started;
    std::uint32_t frame_count = 0;
    bool requested = false;
};

enum class ScreenshotOutcome {
    Wait,          // nothing more this frame
    RequestImage,  // ask the shell for the window image now
    Close,         // the image was written: close the window
    Fail,          // print the message and end the process with exit code 1
};

struct ScreenshotStep {
    ScreenshotOutcome outcome = ScreenshotOutcome::Wait;
    std::string message;  // for Fail
};

// The last step of a frame in screenshot mode. Counts the frame; writes the image when this frame
// brought it; otherwise asks for it from frame 120 once idle (or after 20 s), and gives up at 60 s.
ScreenshotStep screenshot_frame_step(ScreenshotState& state, const std::optional<shell::WindowImage>& image,
                                     bool idle, std::chrono::steady_clock::time_point now);

// Frames 61 and 62 click the menu named on the command line: the press and release to add, if any.
std::optional<bool> menu_click_for_frame(std::uint32_t completed_frames);

}  // namespace quorvane
