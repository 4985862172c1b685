#pragma once
// Drives one dialog form in test frames: draws it with a FormContext, finds the toolkit's labels
// (buttons, check boxes, combo entries) by their text in the frame's draw lists, clicks them and
// presses keys.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/action.h"
#include "model/config.h"
#include "model/dialog.h"
#include "model/repo_tab.h"
#include "shell/bridge.h"
#include "fixtures/frame_driver.h"
#include "ui/dialogs/forms.h"
#include "ui/kit/style.h"

namespace quorvane::ui::testing {

using quorvane::testing::FrameDriver;
using quorvane::testing::text_of;
using quorvane::testing::texts_of;

// A run of toolkit glyphs on one line, as drawn in the last frame.
struct DrawnRun {
    std::string text;  // without spaces
    ImVec2 min, max;
    ImU32 colour = 0;
};

inline std::string without_spaces(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out.push_back(c);
    return out;
}

// Reads the glyph quads of the last frame's draw data back into text, by the texture coordinates
// of the fonts the forms use.
inline std::vector<DrawnRun> toolkit_runs() {
    std::map<std::pair<float, float>, std::pair<ImWchar, std::pair<float, float>>> glyphs;
    std::vector<ImFont*> fonts = {ImGui::GetIO().FontDefault};
    for (float size : {11.8f, 12.f, 12.2f}) fonts.push_back(shell::imgui_font(bold_font(size)));
    for (ImFont* font : fonts) {
        if (!font) continue;
        for (const ImFontGlyph& g : font->Glyphs)
            if (g.Visible) glyphs[{g.U0, g.V0}] = {static_cast<ImWchar>(g.Codepoint), {g.U1, g.V1}};
    }
    std::vector<DrawnRun> runs;
    ImDrawData* data = ImGui::GetDrawData();
    if (!data) return runs;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        const auto& v = list->VtxBuffer;
        std::optional<DrawnRun> run;
        float last_right = 0;
        for (int i = 0; i + 3 < v.Size; ++i) {
            auto found = glyphs.find({v[i].uv.x, v[i].uv.y});
            if (found == glyphs.end() || v[i + 2].uv.x != found->second.second.first ||
                v[i + 2].uv.y != found->second.second.second || v[i + 1].pos.y != v[i].pos.y)
                continue;
            const ImVec2 a = v[i].pos, c = v[i + 2].pos;
            // Glyphs of one line overlap vertically (punctuation sits lower than letters).
            const bool joins = run && a.y < run->max.y && c.y > run->min.y && a.x >= last_right - 1.f &&
                               a.x - last_right < 9.f && v[i].col == run->colour;
            if (!joins) {
                if (run) runs.push_back(*run);
                run = DrawnRun{"", a, c, v[i].col};
            }
            append_utf8(run->text, found->second.first);
            run->min = {std::min(run->min.x, a.x), std::min(run->min.y, a.y)};
            run->max = {std::max(run->max.x, c.x), std::max(run->max.y, c.y)};
            last_right = c.x;
            i += 3;
        }
        if (run) runs.push_back(*run);
    }
    return runs;
}

// A form in frames: the dialog, the tab and the configuration it is drawn with, and what it appended.
class LabelFormDriver {
public:
    explicit LabelFormDriver(Dialog dialog, float width = 620, float height = 800)
        : dialog(std::move(dialog)), frames_(width, height) {}

    Dialog dialog;
    RepoTab tab = new_repo_tab("/work/repo");
    Config config;
    std::vector<Action> actions;
    bool open = true;  // the form's last answer

    template <class T>
    T& form() {
        return std::get<T>(dialog.kind);
    }
    RepoRefs& refs() {
        if (!tab.snapshot) tab.snapshot.emplace();
        return tab.snapshot->refs;
    }

    // One frame of the form, with the values the dialog window derives for it.
    std::function<void()> body() {
        return [this] {
            FormContext ctx = make_form_context(dialog, &tab, config, actions);
            open = draw_form(dialog, ctx);
        };
    }

    // The texts of a frame: the toolkit's runs and the program's own shapes, spaces removed.
    std::vector<std::string> texts() {
        auto own = texts_of(frames_.frame(body()));
        std::vector<std::string> out;
        for (const auto& run : toolkit_runs()) out.push_back(run.text);
        for (const auto& text : own) out.push_back(without_spaces(text));
        return out;
    }
    bool shows(std::string_view text) {
        const auto all = texts();
        return std::find(all.begin(), all.end(), without_spaces(text)) != all.end();
    }

    // Where a drawn text (the n-th one) lies, toolkit runs first.
    std::optional<std::pair<ImVec2, ImVec2>> locate(std::string_view text, int nth = 0) {
        const std::string wanted = without_spaces(text);
        auto own = frames_.frame(body());
        for (const auto& run : toolkit_runs())
            if (run.text == wanted && nth-- == 0) return std::pair{run.min, run.max};
        for (const auto& shape : own)
            if (without_spaces(text_of(shape)) == wanted && nth-- == 0) {
                const auto& t = std::get<paint::Shape::Text>(shape.value);
                return std::pair{ImVec2{t.pos.x, t.pos.y},
                                 ImVec2{t.pos.x + t.text->rect.width(), t.pos.y + t.text->rect.height()}};
            }
        return std::nullopt;
    }
    std::optional<ImVec2> find(std::string_view text, int nth = 0) {
        auto at = locate(text, nth);
        if (!at) return std::nullopt;
        return ImVec2{(at->first.x + at->second.x) / 2, (at->first.y + at->second.y) / 2};
    }

    // Clicks a drawn text (a button, a check box's label, a combo's value or entry); false when it
    // is not drawn.
    bool click(std::string_view text, int nth = 0) {
        auto at = find(text, nth);
        if (!at) return false;
        frames_.click(*at, body());
        return true;
    }
    // Clicks near the left edge of one drawn text's column, on the row of another (the box of a
    // check box without a label, under its column header).
    bool click_cell(std::string_view column_text, std::string_view row_text) {
        auto column = locate(column_text);
        auto row = find(row_text);
        if (!column || !row) return false;
        frames_.click({column->first.x + 8.f, row->y}, body());
        return true;
    }
    void click_at(ImVec2 at) { frames_.click(at, body()); }
    void frame() { frames_.frame(body()); }

    // One frame with Escape pressed; the form's answer in that frame.
    bool press_escape() {
        frames_.key_frame({ImGui::GetIO().KeyMap[ImGuiKey_Escape]}, {}, body());
        return open;
    }

    // The batches of the RunGit actions appended so far, in order.
    std::vector<RunGit> batches() const {
        std::vector<RunGit> out;
        for (const auto& action : actions)
            if (const auto* run = std::get_if<Action::RunGit>(&action.value)) out.push_back(run->request);
        return out;
    }

private:
    FrameDriver frames_;
};

}  // namespace quorvane::ui::testing
