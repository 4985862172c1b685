#pragma once
// Drives one dialog form in test frames, drawn with the context the dialog window gives it: in the
// test window itself or in a column as wide as its dialog. Items are found by their toolkit id,
// by hovering down the column, or by their drawn text (the toolkit's glyphs read back from the
// frame's draw lists); they are clicked with the pointer, and what OK appended is read back.
#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/repo.h"
#include "fixtures/frame_driver.h"
#include "model/action.h"
#include "model/config.h"
#include "model/dialog.h"
#include "model/repo_tab.h"
#include "shell/bridge.h"
#include "ui/dialogs/forms.h"
#include "ui/kit/style.h"
#include "ui/run_batch.h"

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

// One form in frames: the dialog, the tab and the configuration it is drawn with, and what it
// appended.
class FormDriver {
public:
    // In a 560 x 700 window over a tab of the test; no longer drawn once closed. Open sections and
    // the like of an earlier form are forgotten first.
    FormDriver(Dialog dialog, RepoTab& tab) : FormDriver(std::move(dialog), &tab, {560, 700}, std::nullopt, false) {
        frames_.frame([] { ImGui::GetCurrentWindow()->StateStorage.Clear(); });
    }
    // In a window of this size over a tab of its own, drawn every frame.
    explicit FormDriver(Dialog dialog, float width = 620, float height = 800)
        : FormDriver(std::move(dialog), nullptr, {width, height}, std::nullopt, true) {}
    // In a column this wide at (20, 20) of a 900 x 720 window, over a tab of the test, drawn every
    // frame; OK is the button left of Cancel.
    static FormDriver in_column(RepoTab& tab, Dialog dialog, float width = 450) {
        return FormDriver(std::move(dialog), &tab, {900, 720}, width, true);
    }

private:
    std::unique_ptr<RepoTab> own_tab_;  // when the test gives none; its place survives a move

public:
    Dialog dialog;
    RepoTab& tab;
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

    // One frame of the form.
    std::function<void()> body() {
        return [this] {
            if (!open && !drawn_when_closed_) return;
            if (column_) {
                ImGui::SetCursorScreenPos({left_, top_});
                ImGui::BeginChild("form-column", {*column_, 660});
            }
            FormContext ctx = make_form_context(dialog, &tab, config, actions);
            ImDrawList* list = ImGui::GetWindowDrawList();
            const int first_vertex = list->VtxBuffer.Size;
            open = draw_form(dialog, ctx);
            cancel_ = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y},
                       {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
            if (want_label_) want_id_ = ImGui::GetID(want_label_);
            if (want_colour_) {
                coloured_.reset();
                for (int i = first_vertex; i < list->VtxBuffer.Size; ++i) {
                    const ImDrawVert& v = list->VtxBuffer[i];
                    if (v.col != *want_colour_) continue;
                    paint::Rect point{{v.pos.x, v.pos.y}, {v.pos.x, v.pos.y}};
                    coloured_ = coloured_ ? paint::Rect{{std::min(coloured_->min.x, v.pos.x), std::min(coloured_->min.y, v.pos.y)},
                                                        {std::max(coloured_->max.x, v.pos.x), std::max(coloured_->max.y, v.pos.y)}}
                                          : point;
                }
            }
            if (column_) ImGui::EndChild();
        };
    }

    // One frame without a click.
    void frame() { frames_.frame(body()); }
    // One frame; the program's own shapes of it.
    std::vector<paint::Shape> draw() { return frames_.frame(body()); }
    void click_at(ImVec2 at) { frames_.click(at, body()); }

    // --- Items by their toolkit id ---------------------------------------------------------------

    // Clicks the item whose id the label gives in the form's window (as ImGui::GetID(label)).
    // False when the form did not draw such an item.
    bool click_id(const std::string& label) {
        return click_item([label] { return ImGui::GetID(label.c_str()); });
    }
    // The same for an item drawn under ImGui::PushID(index), as show_two_tabs draws its areas.
    bool click_id(int index, const std::string& label) {
        return click_item([index, label] {
            ImGui::PushID(index);
            const ImGuiID id = ImGui::GetID(label.c_str());
            ImGui::PopID();
            return id;
        });
    }
    // Clicks entry `index` of the combo box that is open (its entries are one text line apart).
    void click_combo_entry(int index) {
        ImGuiWindow* popup = ImGui::FindWindowByName("##Combo_00");
        ASSERT_NE(popup, nullptr);
        const float pitch = ImGui::GetTextLineHeightWithSpacing();
        const ImVec2 at{popup->DC.CursorStartPos.x + 10.f,
                        popup->DC.CursorStartPos.y + pitch * static_cast<float>(index) + pitch * 0.5f};
        frames_.click(at, body());
    }
    // Clicks a text field and types into it.
    void type(const std::string& label, const std::string& text) {
        ASSERT_TRUE(click_id(label)) << label;
        frames_.type(text, body());
    }

    // --- Items found by hovering down the column -------------------------------------------------

    // The toolkit's vertices of this frame's form in a colour, as the box they cover.
    std::optional<paint::Rect> painted_in(paint::Srgba8 colour) {
        want_colour_ = toolkit_colour(colour);
        draw();
        want_colour_.reset();
        return coloured_;
    }
    // A point on OK, just left of Cancel, as last drawn.
    ImVec2 ok_point() const { return {cancel_.min.x - 20, cancel_.center().y}; }
    void click_ok() { frames_.click(ok_point(), body()); }
    // Hovers down the column at x (from the column's left edge) until the item with this id label
    // (as the form passes it to the toolkit) is under the pointer; its point, or none.
    std::optional<ImVec2> find_item(const char* id_label, float x = 190) {
        want_label_ = id_label;
        std::optional<ImVec2> found;
        for (float y = top_; y < top_ + 640 && !found; y += 5) {
            frames_.frame({left_ + x, y}, false, body());
            if (ImGui::GetCurrentContext()->HoveredId == want_id_) found = ImVec2{left_ + x, y};
        }
        want_label_ = nullptr;
        return found;
    }
    // The first check box of the column with this label (a form row's or a plain one).
    void click_check_box(const char* label) {
        auto at = find_item(label);
        ASSERT_TRUE(at) << "no check box " << label;
        click_at(*at);
    }
    // Each text a click on the open combo's entries copies into `target`, top to bottom; the
    // combo is opened again before each click and `target` emptied after it.
    std::vector<std::string> combo_choices(const char* combo_id, std::string& target) {
        auto combo = find_item(combo_id, 210);
        std::vector<std::string> seen;
        if (!combo) {
            ADD_FAILURE() << "no combo " << combo_id;
            return seen;
        }
        for (float y = combo->y + 12; y < combo->y + 150; y += 5) {
            target.clear();
            click_at(*combo);
            click_at({combo->x, y});
            if (!target.empty() && (seen.empty() || seen.back() != target)) seen.push_back(target);
        }
        target.clear();
        draw();
        return seen;
    }

    // --- Items by their drawn text ---------------------------------------------------------------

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

    // --- Keys and what was appended --------------------------------------------------------------

    // One frame with these keys pressed together; the form's answer in that frame.
    bool press_keys(std::initializer_list<ImGuiKey> keys) {
        std::vector<int> codes;
        for (ImGuiKey key : keys) codes.push_back(ImGui::GetIO().KeyMap[key]);
        frames_.key_frame(codes, {}, body());
        return open;
    }
    bool press_escape() { return press_keys({ImGuiKey_Escape}); }
    // The one action appended by OK, or a test failure.
    Action& only_action() {
        EXPECT_EQ(actions.size(), 1u);
        if (actions.empty()) actions.push_back(Action::Refresh{});
        return actions.front();
    }
    // The batches of the RunGit actions appended so far, in order.
    std::vector<RunGit> batches() const {
        std::vector<RunGit> out;
        for (const auto& action : actions)
            if (const auto* run = std::get_if<Action::RunGit>(&action.value)) out.push_back(run->request);
        return out;
    }

private:
    FormDriver(Dialog dialog, RepoTab* tab, ImVec2 screen, std::optional<float> column, bool drawn_when_closed)
        : own_tab_(tab ? nullptr : std::make_unique<RepoTab>(new_repo_tab("/work/repo"))),
          dialog(std::move(dialog)),
          tab(tab ? *tab : *own_tab_),
          frames_(screen.x, screen.y),
          column_(column),
          drawn_when_closed_(drawn_when_closed),
          left_(column ? 20.f : 0.f),
          top_(column ? 20.f : 0.f) {}

    template <class IdFn>
    bool click_item(IdFn id_of) {
        return frames_.click_item(body(), [&] { return FrameDriver::Item{ImGui::GetCurrentWindow(), id_of()}; });
    }

    FrameDriver frames_;
    std::optional<float> column_;
    bool drawn_when_closed_;
    float left_, top_;
    paint::Rect cancel_{{0, 0}, {0, 0}};
    const char* want_label_ = nullptr;
    ImGuiID want_id_ = 0;
    std::optional<std::uint32_t> want_colour_;
    std::optional<paint::Rect> coloured_;
};

// What one click on OK appended: the batch's title and commands and whether a confirmation holds
// it; none when nothing was appended (OK disabled, the form stays open).
struct OkOutcome {
    std::string title;
    std::vector<std::vector<std::string>> commands;
    bool confirmed = false;
    bool operator==(const OkOutcome&) const = default;
};

inline std::optional<OkOutcome> press_ok(FormDriver& form) {
    form.draw();
    form.click_ok();
    if (form.actions.empty()) {
        EXPECT_TRUE(form.open);
        return std::nullopt;
    }
    EXPECT_FALSE(form.open);
    EXPECT_EQ(form.actions.size(), 1u);
    const RunGit* batch = batch_of(form.actions.front());
    if (!batch) {
        ADD_FAILURE() << "not a git batch";
        return std::nullopt;
    }
    return OkOutcome{batch->title, batch->commands, std::holds_alternative<Action::OpenDialog>(form.actions.front().value)};
}

// The tab of a fixture repository with a snapshot loaded from it.
inline RepoTab loaded_tab(const std::filesystem::path& folder) {
    RepoTab tab = new_repo_tab(folder);
    auto snapshot = build_snapshot(folder, HistoryQuery{});
    EXPECT_TRUE(snapshot.ok()) << snapshot.error();
    if (snapshot.ok()) tab.snapshot = std::move(snapshot.value());
    return tab;
}

}  // namespace quorvane::ui::testing
