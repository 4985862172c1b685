#pragma once
// The font files built into the program (generated at build time from the Debian font packages).
#include <cstdint>
#include <span>

namespace quorvane::paint::embedded {

std::span<const std::uint8_t> dejavu_sans();       // DejaVu Sans
std::span<const std::uint8_t> dejavu_sans_mono();  // DejaVu Sans Mono
std::span<const std::uint8_t> symbola();           // Symbola
std::span<const std::uint8_t> font_awesome();      // Font Awesome 4.7

}  // namespace quorvane::paint::embedded
