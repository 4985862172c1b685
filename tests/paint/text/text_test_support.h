#pragma once
// Shared pieces of the text tests: the interface fonts registered the way the program does it (from
// the built-in font files, so that no system font is needed), and a fonts.conf of the test's own
// that chooses the system's smoothing.
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

#include "paint/text/embedded_fonts.h"
#include "paint/text/fonts.h"

namespace quorvane::paint::testing {

inline std::shared_ptr<const FontData> static_font(std::span<const std::uint8_t> bytes) {
    return std::make_shared<const FontData>(FontData::from_static(bytes));
}

// The built-in definitions with "ui", "ui-bold" and "code" in front, as the program's font setup
// makes them.
inline FontDefinitions interface_definitions() {
    FontDefinitions d = default_font_definitions();
    d.font_data["ui"] = static_font(embedded::dejavu_sans());
    d.font_data["ui-bold"] = static_font(embedded::dejavu_sans());
    d.font_data["code"] = static_font(embedded::dejavu_sans_mono());
    auto& proportional = d.families[FontFamily::proportional()];
    proportional.insert(proportional.begin(), "ui");
    auto& mono = d.families[FontFamily::monospace()];
    mono.insert(mono.begin(), "code");
    auto bold = proportional;
    bold.insert(bold.begin(), "ui-bold");
    d.families[FontFamily::named("bold")] = bold;
    return d;
}

// Points fontconfig at a configuration that sets the subpixel order (or none) for as long as it lives.
class SmoothingConfig {
public:
    explicit SmoothingConfig(const std::string& rgba) {
        char pattern[] = "/tmp/quorvane-fc-XXXXXX";
        dir_ = mkdtemp(pattern);
        const std::filesystem::path file = dir_ / "fonts.conf";
        std::ofstream(file) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                               "<fontconfig>\n  <cachedir>"
                            << (dir_ / "cache").string()
                            << "</cachedir>\n  <match target=\"pattern\"><edit name=\"rgba\" mode=\"assign\"><const>"
                            << rgba << "</const></edit></match>\n</fontconfig>\n";
        if (const char* old = std::getenv("FONTCONFIG_FILE")) previous_ = old;
        setenv("FONTCONFIG_FILE", file.c_str(), 1);
        FcInitReinitialize();
    }
    ~SmoothingConfig() {
        if (previous_) setenv("FONTCONFIG_FILE", previous_->c_str(), 1);
        else unsetenv("FONTCONFIG_FILE");
        FcInitReinitialize();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    SmoothingConfig(const SmoothingConfig&) = delete;
    SmoothingConfig& operator=(const SmoothingConfig&) = delete;

private:
    std::filesystem::path dir_;
    std::optional<std::string> previous_;
};

}  // namespace quorvane::paint::testing
