#pragma once
// The font definitions installed for a toolkit context; the bridge builds its fonts from them and
// rebuilds them when the count of installs changes.
#include <cstdint>
#include <optional>

#include <imgui.h>

#include "paint/text/fonts.h"

namespace quorvane::shell {

// Replaces the context's definitions; they are forgotten when the context is destroyed.
void install_font_definitions(ImGuiContext* ctx, paint::FontDefinitions definitions);

// What was installed for a context (none before the first install), and how often.
std::optional<paint::FontDefinitions> installed_font_definitions(ImGuiContext* ctx);
std::uint64_t font_definitions_version(ImGuiContext* ctx);

}  // namespace quorvane::shell
