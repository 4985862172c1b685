/*
 * Shows a git job frame by frame: a status row, its output on request or after a failure, and one
 * button. show_job_output_window reads the job's state, draws the status row and takes from it the
 * width that the output box and the button share. The output is cut to its tail before it is laid
 * out, which bounds the work per frame. The window never closes itself; it cancels the job or
 * raises close_requested for its caller.
 */
#include "ui/dialogs/job_window.h"
#include "ui/kit/check_box.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "shell/bridge.h"
#include "ui/kit/style.h"
#include "ui/kit/shapes.h"
#include "ui/kit/widgets.h"
#include "ui/dialogs/dialog_metrics.h"

namespace quorvane::ui {

namespace {

constexpr float kMarkSize = 18.f;
constexpr float kTitleSize = 16.f;
constexpr float kOutputHeight = 260.f;
constexpr float kWindowWidth = 560.f;
constexpr paint::Srgba8 kSucceededMark = rgb(0x36b37e);

// UTF-8 continuation bytes have the bits 10xxxxxx: 0xA7 & 0xC0 is 0x80, while the lead byte 0xC3
// gives 0xC0 and "a" gives 0x40.
bool is_continuation_byte(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string_view job_output_tail(std::string_view output) {
    if (output.size() <= kJobOutputTailBytes) return output;
    // The cut may fall inside a character. For 30005 bytes start is 5; if byte 5 is a continuation
    // byte it moves to 6, and 29999 bytes remain. The result points into the caller's text.
    std::size_t start = output.size() - kJobOutputTailBytes;
    while (start < output.size() && is_continuation_byte(static_cast<unsigned char>(output[start]))) ++start;
    return output.substr(start);
}

void show_job_status_line(const std::string& title, std::uint8_t state) {
    paint::FontSpec font = text_style_font(TextStyle::Body);
    font.size = kTitleSize;
    paint::FontSpec mark_font = font;
    mark_font.size = kMarkSize;
    std::string text;
    if (state == kJobRunning)
        text = title + "…";
    else
        text = title + (state == kJobSucceeded ? ": concluído" : ": não deu certo");

    const float gap = ImGui::GetStyle().ItemSpacing.x;
    const float text_w = text_width(text, font);
    const float row = std::max(kMarkSize, kTitleSize * 1.25f);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Reserves the row, which is painted over afterwards. The caller reads the size of this item,
    // so no other item may follow it here.
    ImGui::Dummy({kMarkSize + gap + text_w + 1.f, row});
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 mark_centre{at.x + kMarkSize * 0.5f, at.y + row * 0.5f};
    if (state == kJobRunning)
        paint_spinner(list, mark_centre, kMarkSize, kText);
    else if (state == kJobSucceeded)
        paint_centered_text(list, mark_centre.x, mark_centre.y, "✔", mark_font, kSucceededMark);
    else
        paint_centered_text(list, mark_centre.x, mark_centre.y, "✖", mark_font, kDanger);
    paint_text(list, at.x + kMarkSize + gap, mark_centre.y, text_w + 1.f, text, font, kText);
}

void show_output_tail(std::string_view output) {
    const std::string_view tail = job_output_tail(output);
    shell::ensure_glyphs(tail);
    ImFont* code = shell::imgui_font(text_style_font(TextStyle::Monospace));
    // The font may be null; the push and the pop share one test so that they stay paired.
    if (code) ImGui::PushFont(code);
    ImGui::PushTextWrapPos(0.f);
    ImGui::TextUnformatted(tail.data(), tail.data() + tail.size());
    ImGui::PopTextWrapPos();
    if (code) ImGui::PopFont();
}

void show_job_output_window(GitJob& job, bool& show_full_output, bool& close_requested) {
    const ImGuiIO& io = ImGui::GetIO();
    const float left = ImGui::GetCursorPosX();
    show_job_status_line(job.request.title, job.state);
    // Every row is laid out in this width, never in the window's width of the last frame, so
    // that the window also shrinks again.
    const float width =
        std::max(std::min(io.DisplaySize.x - kScreenClearance, kWindowWidth), ImGui::GetItemRectSize().x);
    ImGui::Dummy({0.f, kShortGap});
    check_box("Mostrar a saída completa", &show_full_output);

    // A failed job shows its output even with the box unticked.
    if (show_full_output || job.state == kJobFailed) {
        ImGui::PushStyleColor(ImGuiCol_ChildBg, toolkit_colour(kContentBackground));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {kListFramePadding, kListFramePadding});
        ImGui::BeginChild("job-output", {width, kOutputHeight + 2.f * kListFramePadding}, true);
        show_output_tail(job.output);
        // New output keeps the last lines in view unless the user scrolled up.
        if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.f);
        ImGui::EndChild();
        ImGui::PopStyleVar();
        ImGui::PopStyleColor();
    }

    ImGui::Dummy({0.f, kSectionGap});
    const bool running = job.state == kJobRunning;
    const char* label = running ? "Cancelar" : "Fechar";
    const float button_w = ImGui::CalcTextSize(label).x + ImGui::GetStyle().FramePadding.x * 2.f;
    // Aligns the button to the right of the shared width: 560 less a button of 60 puts it 500
    // after the left edge. A button wider than the row stays at the left.
    ImGui::SetCursorPosX(left + std::max(0.f, width - button_w));
    if (ImGui::Button(label)) {
        if (running)
            cancel_git_job(job);
        else
            close_requested = true;
    }
}

}  // namespace quorvane::ui
