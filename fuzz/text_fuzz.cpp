// Text layout of arbitrary bytes as UTF-8, wrapped, cut with an ellipsis and unwrapped, with the
// built-in fonts.
#include <memory>
#include <string>

#include "paint/text/embedded_fonts.h"
#include "paint/text/fonts.h"
#include "paint/text/text_layout.h"
#include "paint/text/text_layout_types.h"
#include "fuzz.h"

using namespace quorvane;
using namespace quorvane::paint;

namespace {

std::shared_ptr<const FontData> static_font(std::span<const std::uint8_t> bytes) {
    return std::make_shared<const FontData>(FontData::from_static(bytes));
}

FontDefinitions interface_definitions() {
    FontDefinitions d = default_font_definitions();
    d.font_data["ui"] = static_font(embedded::dejavu_sans());
    d.font_data["code"] = static_font(embedded::dejavu_sans_mono());
    auto& proportional = d.families[FontFamily::proportional()];
    // The embedded font goes in front of the family's default fonts, which stay in the list behind
    // it.
    proportional.insert(proportional.begin(), "ui");
    auto& mono = d.families[FontFamily::monospace()];
    mono.insert(mono.begin(), "code");
    return d;
}

Fonts& shared_fonts() {
    // Built on the first input and kept for all later ones, so the font setup is paid for once per
    // process.
    static Fonts fonts(1.0f, 2048, interface_definitions());
    return fonts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first two bytes steer the layout and the rest is the text.
    if (size < 2) return 0;
    const float width = static_cast<float>(data[0]) * 2.0f;
    const bool mono = data[1] & 1;
    std::string text(fuzz::as_text(data + 2, size - 2));
    // The loop below ends only if decode_utf8 moves i forward at invalid bytes too.
    std::size_t i = 0;
    while (i < text.size()) (void)decode_utf8(text, i);

    Fonts& fonts = shared_fonts();
    fonts.begin_pass(1.0f, 2048);
    const FontSpec font{12.0f, mono ? FontFamily::monospace() : FontFamily::proportional()};
    (void)fonts.layout(text, font, Srgba8{0, 0, 0, 255}, width);
    (void)fonts.layout_no_wrap(text, font, Srgba8{0, 0, 0, 255});
    TextJob job = TextJob::simple(text, font, Srgba8{0, 0, 0, 255}, width);
    // The upper four bits give a limit of 1 to 16 rows. The byte 0x35 means monospace,
    // newline_breaks set and a limit of 4.
    job.row_limit = 1 + (data[1] >> 4);
    job.break_inside_words = data[1] & 2;
    job.newline_breaks = data[1] & 4;
    job.justify = data[1] & 8;
    (void)fonts.layout_job(std::move(job));
    return 0;
}
