#pragma once
// The program's small marks: the window icon (computed once before the window exists), the app
// mark, the file-status badge, the disclosure chevron and the account identicon.
#include <cstdint>
#include <string_view>

#include "shell/shell.h"

namespace quorvane::ui {

// The 64 x 64 RGBA icon: the app mark on its teal rounded square, sampled once per pixel.
shell::WindowImage make_window_icon();

// 32-bit FNV-1a of the text's bytes, the identicon's pattern.
std::uint32_t identicon_hash(std::string_view text);

// Whether the identicon cell at column (0..4) and row (0..4) is filled for a hash.
bool identicon_cell(std::uint32_t hash, int column, int row);

}  // namespace quorvane::ui
