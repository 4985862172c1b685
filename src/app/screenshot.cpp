/*
 * Saves a window image as an RGB PNG and decides, frame by frame, when to ask for that image and
 * when to give up. The frame step works on ScreenshotState: it requests the image once, and when a
 * call brings one it passes it to the writer and reports close or fail. The writer checks and
 * repacks the pixels, then encodes them through libpng, whose errors come back as text.
 */
#include "app/screenshot.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/files.h"

namespace quorvane {

namespace {

struct PngErrors {
    std::string message;
};

// libpng requires that an error handler does not return, so this one ends with the jump to
// encode's setjmp. The first message is kept in the caller's PngErrors, which outlives the jump.
void on_png_error(png_structp png, png_const_charp message) {
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    if (errors && errors->message.empty()) errors->message = message ? message : "erro do codificador PNG";
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Everything libpng touches between setjmp and longjmp lives here, so no C++ object with a
// destructor is skipped by the jump.
bool encode(std::FILE* file, const shell::WindowImage& image, const std::vector<png_bytep>& rows, PngErrors& errors) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, on_png_error, on_png_warning);
    if (!png) {
        errors.message = "não foi possível iniciar o codificador PNG";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        errors.message = "não foi possível iniciar o codificador PNG";
        return false;
    }
    // Returns 0 when first called and 1 after an error jump. png and info are set before it and
    // not reassigned while encoding, so the clean-up can still use them.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

Result<void> write_png_rgb(const std::filesystem::path& path, const shell::WindowImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        return make_error("imagem da janela vazia ou incompleta");

    const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
    std::vector<png_byte> rgb(stride * static_cast<std::size_t>(image.height));
    for (std::size_t i = 0, n = static_cast<std::size_t>(image.width) * image.height; i < n; ++i) {
        // Alpha is dropped: pixel 1 is read from bytes 4 to 6 and written to bytes 3 to 5.
        rgb[i * 3 + 0] = image.rgba[i * 4 + 0];
        rgb[i * 3 + 1] = image.rgba[i * 4 + 1];
        rgb[i * 3 + 2] = image.rgba[i * 4 + 2];
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) rows[y] = rgb.data() + stride * y;

    auto opened = platform::open_file(path, platform::OpenMode::Replace);
    if (!opened) return make_error(opened.error());
    std::FILE* file = opened->release();
    // The stream uses this buffer until fclose, so it has to live that long, and it must be set
    // before the first write.
    std::vector<char> buffer(8192);
    std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());

    PngErrors errors;
    const bool encoded = encode(file, image, rows, errors);
    // Flush and close run even after a failed encode, so the stream is always released. errno is
    // cleared first so that a zero afterwards means no cause was given, and EIO stands in for it.
    errno = 0;
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const int flush_errno = errno;
    const bool closed = std::fclose(file) == 0;
    const int close_errno = errno;
    if (!encoded) return make_error(errors.message.empty() ? "erro do codificador PNG" : errors.message);
    if (!flushed) return make_error(platform::os_error_text(flush_errno ? flush_errno : EIO));
    if (!closed) return make_error(platform::os_error_text(close_errno ? close_errno : EIO));
    return {};
}

ScreenshotStep screenshot_frame_step(ScreenshotState& state, const std::optional<shell::WindowImage>& image,
                                     bool idle, std::chrono::steady_clock::time_point now) {
    using namespace std::chrono_literals;
    state.frame_count += 1;
    if (image) {
        auto written = write_png_rgb(state.path, *image);
        if (!written) return {ScreenshotOutcome::Fail, "Não foi possível salvar a imagem: " + written.error()};
        return {ScreenshotOutcome::Close, {}};
    }
    const auto elapsed = now - state.started;
    ScreenshotStep step;
    // From the 120th call on, idle is enough; after 20 s the request goes out even if the window
    // never becomes idle.
    if (state.frame_count >= 120 && !state.requested && (idle || elapsed > 20s)) {
        state.requested = true;
        step.outcome = ScreenshotOutcome::RequestImage;
    }
    if (elapsed > 60s) return {ScreenshotOutcome::Fail, "A imagem da janela não ficou pronta a tempo."};
    return step;
}

// Gives true at 60 and false at 61, so the two halves of the click fall in separate frames.
std::optional<bool> menu_click_for_frame(std::uint32_t completed_frames) {
    if (completed_frames == 60) return true;
    if (completed_frames == 61) return false;
    return std::nullopt;
}

}  // namespace quorvane
