#pragma once
// Where things were drawn, for the end-to-end tests that drive the real window: the toolkit's
// visible windows and the rectangles of named items. Off unless the program runs with
// QUORVANE_PROBE set to a file; then the App writes the report there after frames that change it.
#include <string>
#include <string_view>

#include <imgui.h>

namespace quorvane::ui {

void set_probing(bool on);
bool probing();

// The last item's rectangle under a name, for this frame ("toolbar/Ramo", "menu/Arquivo/Sair").
void probe_item(std::string_view name);
void probe_rect(std::string_view name, ImVec2 min, ImVec2 max);

// Forgets the items of the last frame; called before drawing.
void begin_probe_frame();

// One line per visible toolkit window ("window <x0> <y0> <x1> <y1> <flags> <name>"), per named
// item ("item <x0> <y0> <x1> <y1> <name>"), and the keyboard state ("text-input 0|1").
std::string probe_report();

}  // namespace quorvane::ui
