/*
 * Separates single from double clicks over several frames, with one waiting click for the whole
 * interface. take_row_click stores it, asks for a frame at its due time and reports it then,
 * unless a double click or a missing row drops it.
 */
#include "ui/kit/clicks.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvane::ui {

namespace {

struct PendingClick {
    ImGuiID id = 0;
    double due = 0;      // toolkit time when the single click counts
    int seen_frame = 0;  // the last frame its row was drawn
};

std::optional<PendingClick>& pending() {
    static std::optional<PendingClick> p;
    return p;
}

std::optional<double>& wish() {
    static std::optional<double> w;
    return w;
}

}  // namespace

RowClick take_row_click(ImGuiID id, bool clicked, bool double_clicked, bool wait) {
    auto& p = pending();
    const ImGuiIO& io = ImGui::GetIO();
    const double now = ImGui::GetTime();
    const int frame = ImGui::GetFrameCount();
    if (double_clicked) {
        if (p && p->id == id) p.reset();
        return RowClick::Double;
    }
    if (clicked) {
        if (!wait) return RowClick::Single;
        // Counted from the press, not the release: pressed at 10.0 with a limit of 0.3, it is due
        // at 10.3. A click waiting on another row is replaced.
        p = PendingClick{id, io.MouseClickedTime[ImGuiMouseButton_Left] + io.MouseDoubleClickTime, frame};
        ask_frame_after(p->due - now);
        return RowClick::None;
    }
    if (!p || p->id != id) return RowClick::None;
    if (p->seen_frame < frame - 1) {  // the row was gone meanwhile
        p.reset();
        return RowClick::None;
    }
    p->seen_frame = frame;
    // A second press still held may yet end a double click.
    const bool second_press = io.MouseDown[ImGuiMouseButton_Left] && io.MouseClickedLastCount[ImGuiMouseButton_Left] >= 2;
    if (now < p->due || second_press) {
        ask_frame_after(std::max(p->due - now, 0.0));
        return RowClick::None;
    }
    p.reset();
    return RowClick::Single;
}

void ask_frame_after(double seconds) {
    seconds = std::max(seconds, 0.0);
    if (!wish() || seconds < *wish()) wish() = seconds;
}

std::optional<std::chrono::milliseconds> take_frame_wish() {
    const auto w = std::exchange(wish(), std::nullopt);
    if (!w) return std::nullopt;
    // Rounded up, so the frame does not come just before the due time: 0.0123 s becomes 13 ms.
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(*w * 1000.0)));
}

}  // namespace quorvane::ui
