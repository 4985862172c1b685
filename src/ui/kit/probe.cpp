/*
 * Records the names and rectangles of drawn items while probing is on, and reports them as text
 * lines together with the toolkit's visible windows. All functions share one static state.
 * begin_probe_frame empties the list, so it belongs before a frame's items, and probe_report after
 * them.
 */
#include "ui/kit/probe.h"

#include <imgui_internal.h>

#include <cmath>
#include <string>
#include <vector>

namespace quorvane::ui {

namespace {

struct ProbedItem {
    std::string name;
    ImVec2 min, max;
};

// UI thread only.
struct ProbeState {
    bool on = false;
    std::vector<ProbedItem> items;
};

ProbeState& state() {
    static ProbeState s;
    return s;
}

// Rounds to whole numbers, each followed by a space: 8.5, 25.2, 100, 60.4 becomes "9 25 100 60 ".
void append_rect(std::string& out, ImVec2 min, ImVec2 max) {
    for (float v : {min.x, min.y, max.x, max.y}) {
        out += std::to_string(static_cast<long>(std::lround(v)));
        out += ' ';
    }
}

}  // namespace

void set_probing(bool on) { state().on = on; }
bool probing() { return state().on; }

// Reads the toolkit's last item, so call it right after the item it names, before another is
// submitted.
void probe_item(std::string_view name) {
    if (!state().on) return;
    probe_rect(name, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

void probe_rect(std::string_view name, ImVec2 min, ImVec2 max) {
    if (!state().on) return;
    // Names are one line each; a name drawn twice keeps its first place.
    for (const auto& item : state().items)
        if (item.name == name) return;
    std::string clean(name);
    // A line break inside a name would split its report line.
    for (char& c : clean)
        if (c == '\n' || c == '\r') c = ' ';
    state().items.push_back({std::move(clean), min, max});
}

void begin_probe_frame() { state().items.clear(); }

std::string probe_report() {
    std::string out;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    for (ImGuiWindow* window : g.Windows) {
        // The toolkit's own fallback window is begun every frame and never shown.
        if (!window->Active || window->Hidden || window->IsFallbackWindow) continue;
        out += "window ";
        append_rect(out, window->Pos, {window->Pos.x + window->Size.x, window->Pos.y + window->Size.y});
        std::string flags;
        if (window->Flags & ImGuiWindowFlags_Modal) flags += 'm';
        if (window->Flags & ImGuiWindowFlags_Popup) flags += 'p';
        if (window->Flags & ImGuiWindowFlags_ChildMenu) flags += 's';
        if (window->Flags & ImGuiWindowFlags_Tooltip) flags += 't';
        if (window->Flags & ImGuiWindowFlags_ChildWindow) flags += 'c';
        // The dash keeps the flags field present when no flag is set; the name comes last because
        // it may contain spaces.
        out += flags.empty() ? "-" : flags;
        out += ' ';
        out += window->Name;
        out += '\n';
    }
    for (const auto& item : state().items) {
        out += "item ";
        append_rect(out, item.min, item.max);
        out += item.name;
        out += '\n';
    }
    out += "text-input ";
    out += ImGui::GetIO().WantTextInput ? '1' : '0';
    out += '\n';
    return out;
}

}  // namespace quorvane::ui
