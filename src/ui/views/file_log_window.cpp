/*
 * Draws a window over the program's own with the commits of one file, the details of the selected
 * commit and the file's change in it. show_file_log_window sizes the window and hands its
 * rectangle to show_file_log, which places the parts at absolute positions. They all read
 * FileLogState: a click in show_rows selects another commit before the details and the diff are
 * drawn, while the rename switch in the footer reloads the state after them. The cross or "Fechar"
 * travels back to the caller as a false result.
 */
#include "ui/views/file_log_window.h"
#include "ui/kit/check_box.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "model/config.h"
#include "model/file_log.h"
#include "shell/bridge.h"
#include "ui/kit/marks.h"
#include "ui/kit/paint_util.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"
#include "ui/views/diff_panel.h"
#include "ui/views/metrics.h"

namespace quorvane::ui {

namespace {

using chrome_detail::fill_rect;
using chrome_detail::im;
using chrome_detail::line;
using paint::Rect;

constexpr float kFooterHeight = 33.0f;
constexpr float kRowHeight = 19.0f;
constexpr float kInfoHeight = 166.0f;  // the commit header area above the footer
constexpr float kGap = 4.0f;
// The table's columns: the description takes what the others leave.
constexpr float kDateWidth = 108.0f;
constexpr float kAuthorWidth = 78.0f;
constexpr float kCommitWidth = 58.0f;
constexpr float kGutterRoom = 10.0f;  // the scroll bar's room at the table's right
constexpr float kHeaderGap = 10.0f;  // below the commit header's lines
// The list column takes a share of the window within limits.
constexpr float kListShare = 0.3f;
constexpr float kMinListWidth = 280.0f;
constexpr float kMaxListWidth = 520.0f;
// The title bar: the mark, the title, the close button at its end with its cross.
constexpr float kMarkCentre = 17.0f;
constexpr float kMarkSide = 18.0f;
constexpr float kTitleLeft = 34.0f;
constexpr float kTitleWidthCut = 90.0f;
constexpr float kCrossHalf = 5.0f;
constexpr float kInfoInset = 5.0f;
constexpr float kFooterInsetX = 8.0f;
constexpr float kFooterInsetY = 4.0f;
constexpr float kMinCloseWidth = 80.0f;
constexpr float kMinCloseHeight = 22.0f;
// The window is centred, this much smaller than the program's.
constexpr float kWindowMarginsX = 80.0f;
constexpr float kWindowMarginsY = 90.0f;

paint::FontSpec ui_font() { return text_style_font(TextStyle::Body); }

struct Column {
    const char* title;
    float left;
    float width;
};

// Descrição, Data, Autor, Commit; 10 points stay free at the right.
std::array<Column, 4> columns_of(float x0, float list_width) {
    // The three fixed columns and the scroll bar's room take 108 + 78 + 58 + 10 = 254 points, so
    // the description has 26 at the smallest list width of 280 and 266 at the largest of 520.
    const float widths[4] = {list_width - (kDateWidth + kAuthorWidth + kCommitWidth + kGutterRoom), kDateWidth,
                             kAuthorWidth, kCommitWidth};
    const char* titles[4] = {"Descrição", "Data", "Autor", "Commit"};
    std::array<Column, 4> columns{};
    float x = x0;
    for (int i = 0; i < 4; ++i) {
        columns[i] = {titles[i], x, widths[i]};
        x += widths[i];
    }
    return columns;
}

// Places a child area over rect; the caller ends it.
bool begin_area(const char* id, const Rect& rect, ImGuiWindowFlags flags = 0) {
    ImGui::SetCursorScreenPos(im(rect.min));
    // Without a background of its own the child shows the fill painted beneath it. The toolkit
    // needs EndChild even when this answers false, so callers end the area outside their if.
    return ImGui::BeginChild(id, {rect.width(), rect.height()}, false, flags | ImGuiWindowFlags_NoBackground);
}

void show_rows(const Rect& rect, FileLogState& state, const Config& config) {
    // Applied only after the loop, because selecting a commit changes the state the rows are being
    // drawn from.
    std::optional<std::size_t> clicked;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    // Without spacing the rows follow each other at exactly kRowHeight, as the clipper assumes.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 0});
    if (begin_area("filelog-rows", rect)) {
        ImDrawList* list = ImGui::GetWindowDrawList();
        // Uses the same left edge and width as the header in show_file_log, so the cells stand
        // under their titles.
        const auto columns = columns_of(rect.min.x, rect.width());
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(state.entries.size()), kRowHeight);
        while (clipper.Step()) {
            for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
                const auto i = static_cast<std::size_t>(row);
                const Commit& commit = state.entries[i].commit;
                // Every row's button is called "row"; the row number makes the ids differ.
                ImGui::PushID(row);
                // Kept above zero because the toolkit does not accept an InvisibleButton without a
                // size.
                const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
                if (ImGui::InvisibleButton("row", {width, kRowHeight})) clicked = i;
                ImGui::PopID();
                const Rect r{chrome_detail::pt(ImGui::GetItemRectMin()), chrome_detail::pt(ImGui::GetItemRectMax())};
                const bool selected = i == state.selected;
                if (selected) fill_rect(list, r, kSelectedCommitRow);
                const paint::Srgba8 colour = selected ? paint::Srgba8::white() : kText;
                const float y = r.center().y;
                // cells holds only views, so the formatted date needs a string that lives until
                // the row is painted.
                const std::string date = format_short_date(commit.date);
                const std::string_view cells[4] = {commit.subject, date, commit.author, commit.short_id};
                for (int c = 0; c < 4; ++c)
                    paint_text(list, columns[c].left + kCellTextInset, y, columns[c].width - kCellTextCut, cells[c],
                               ui_font(), colour);
            }
        }
    }
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
    // The diff settings are taken from the Config at the click, so the new diff follows the
    // current options.
    if (clicked) select_file_log_commit(state, *clicked, diff_options_from(config));
}

void show_value_row(const char* title, const std::string& value) {
    ImGui::PushFont(shell::imgui_font(bold_font(kStrongTextSize)));
    ImGui::TextUnformatted(title);
    ImGui::PopFont();
    ImGui::SameLine();
    // The value goes through "%s" because commit text may contain percent signs, which would
    // otherwise be read as format codes.
    ImGui::TextWrapped("%s", value.c_str());
}

void show_commit_header(const Rect& rect, const FileLogState& state) {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    if (begin_area("filelog-info", rect)) {
        // Keeps the horizontal spacing, which separates title and value on a line, and draws the
        // lines closer together.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 1.0f});
        // An error does not replace the rest: it stands above the commit's details, or above the
        // line that says there is none.
        if (!state.error.empty()) {
            ImGui::PushStyleColor(ImGuiCol_Text, toolkit_colour(kDanger));
            ImGui::TextWrapped("%s", state.error.c_str());
            ImGui::PopStyleColor();
        }
        if (!state.commit) {
            ImGui::TextUnformatted("Nenhum commit mexeu neste arquivo.");
        } else {
            const CommitInfo& info = *state.commit;
            std::string parents;
            for (const std::string& parent : info.parents) {
                if (!parents.empty()) parents += ", ";
                // A merge gives the first 10 characters of each parent, joined by commas; a
                // shorter id is kept whole, and a commit without parents leaves the value empty.
                parents += parent.substr(0, 10);
            }
            show_value_row("Commit:", info.id + " [" + info.short_id + "]");
            show_value_row("Pais:", parents);
            show_value_row("Autor:", info.author_name + " <" + info.author_email + ">");
            show_value_row("Data:", format_long_date(info.date));
            show_value_row("Quem registrou:", info.committer_name);
            ImGui::Dummy({1, kHeaderGap});
            ImGui::TextWrapped("%s", info.message.c_str());
        }
        ImGui::PopStyleVar();
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();
}

// The rename switch and "Fechar"; false when closed.
bool show_footer(const Rect& rect, FileLogState& state, const Config& config) {
    bool open = true;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    if (begin_area("filelog-footer", rect, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
        const float height = rect.height();
        // Centres the switch by the toolkit's frame height: a footer area of 25 points and a frame
        // of 19 leave 3 above. The lower limit keeps it inside when the frame is the taller one.
        ImGui::SetCursorPos({0, std::max(0.0f, (height - ImGui::GetFrameHeight()) / 2)});
        // The switch writes through the pointer first, so the reload already works with the new
        // value of follow_renames.
        if (check_box("Acompanhar o arquivo quando ele foi renomeado", &state.follow_renames))
            reload_file_log(state, config);
        // At least 80 points wide, and wider when a larger font makes the label and its padding
        // need more.
        const float button_width =
            std::max(kMinCloseWidth, ImGui::CalcTextSize("Fechar").x + ImGui::GetStyle().FramePadding.x * 2);
        const float button_height = std::max(kMinCloseHeight, ImGui::GetFrameHeight());
        ImGui::SetCursorPos({std::max(0.0f, rect.width() - button_width), std::max(0.0f, (height - button_height) / 2)});
        if (ImGui::Button("Fechar", {button_width, button_height})) open = false;
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();
    return open;
}

}  // namespace

float file_log_list_width(float contents_width) {
    // A window of 1200 points gives 360. One of 800 would give 240 and is raised to 280; one of
    // 2000 would give 600 and is held at 520.
    return std::clamp(kListShare * contents_width, kMinListWidth, kMaxListWidth);
}

bool show_file_log(const Rect& rect, FileLogState& state, Config& config, std::vector<Action>& actions) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float x0 = rect.min.x, y0 = rect.min.y, x1 = rect.max.x, y1 = rect.max.y, W = rect.width();
    // The footer's top edge; the commit header and the bottom of the table are measured upwards
    // from here, so the table takes up the changes in window height.
    const float t = y1 - kFooterHeight;
    bool open = true;

    // Title bar with the close cross.
    fill_rect(list, {{x0, y0}, {x1, y0 + kTitleBarHeight}}, kChromeBlue);
    ShapeList mark;
    const float title_middle = y0 + kTitleBarHeight / 2;
    paint_app_mark(mark, Rect::from_center_size({x0 + kMarkCentre, title_middle}, {kMarkSide, kMarkSide}), true);
    add_shapes(list, mark);
    paint_text(list, x0 + kTitleLeft, title_middle, W - kTitleWidthCut, "Histórico: " + state.file, ui_font(),
               paint::Srgba8::white());
    // Only notes the click: the rest of the window is still drawn this frame. The cross is painted
    // afterwards, so it lies over the button's hover fill.
    if (show_hover_button({{x1 - kCaptionButtonWidth, y0}, {x1, y0 + kTitleBarHeight}}, "filelog-x", "Fechar").clicked) open = false;
    const paint::Point2 c{x1 - kCaptionButtonWidth / 2, title_middle};
    const float d = kCrossHalf;
    line(list, {c.x - d, c.y - d}, {c.x + d, c.y + d}, 1.0f, paint::Srgba8::white());
    line(list, {c.x - d, c.y + d}, {c.x + d, c.y - d}, 1.0f, paint::Srgba8::white());

    // The list column: the table above the commit header.
    const float L = file_log_list_width(W);
    // Leaves a strip of 4 points between the table and the commit header, where the window's own
    // colour shows through.
    const float table_bottom = t - kInfoHeight - kGap;
    fill_rect(list, {{x0, y0 + kTitleBarHeight}, {x0 + L, table_bottom}}, kContentBackground);
    fill_rect(list, {{x0, t - kInfoHeight}, {x0 + L, t}}, kContentBackground);
    const float header_bottom = y0 + kTitleBarHeight + kTableHeaderHeight;
    for (const Column& column : columns_of(x0, L)) {
        paint_centered_text(list, column.left + column.width / 2, y0 + kTitleBarHeight + kTableHeaderHeight / 2,
                            column.title, ui_font(), kTextLabel);
        paint_vline(list, column.left + column.width, y0 + kTitleBarHeight, header_bottom, kColumnRule);
    }
    paint_hline(list, x0, x0 + L, header_bottom, kRule);
    const Rect rows{{x0, header_bottom + 1}, {x0 + L, table_bottom}};
    // In a low window the table's bottom can rise above its header; the rows are then left out.
    if (rows.is_positive()) show_rows(rows, state, config);
    const Rect info{{x0 + kInfoInset, t - kInfoHeight + kInfoInset}, {x0 + L - kInfoInset, t - kInfoInset}};
    if (info.is_positive()) show_commit_header(info, state);

    // The file's change in the selected commit, applied to this window's repository.
    show_diff_panel({{x0 + L + kGap, y0 + kTitleBarHeight}, {x1, t}}, "filelog-diff", state.file_diff,
                    DiffMode::CommitFile, config, actions, &state.repo_folder);

    // Footer.
    fill_rect(list, {{x0, t}, {x1, y1}}, kPanelBackground);
    paint_hline(list, x0, x1, t, kRule);
    const Rect footer{{x0 + kFooterInsetX, t + kFooterInsetY}, {x1 - kFooterInsetX, y1 - kFooterInsetY}};
    // Comes last, so a reload started by the rename switch shows in the list and the diff from the
    // next frame on.
    if (footer.is_positive() && !show_footer(footer, state, config)) open = false;
    return open;
}

bool show_file_log_window(FileLogState& state, Config& config, std::vector<Action>& actions) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // A main window of 1280 by 800 gives 1200 by 710, which leaves 40 points at each side and 45
    // above and below. The lower limit keeps the size positive when the main window is smaller
    // than the margins.
    const ImVec2 size{std::max(1.0f, viewport->Size.x - kWindowMarginsX), std::max(1.0f, viewport->Size.y - kWindowMarginsY)};
    // The pivot of one half puts the window's centre on that point, and setting it every frame
    // keeps the window centred while the main window moves or changes size.
    ImGui::SetNextWindowPos({viewport->Pos.x + viewport->Size.x / 2, viewport->Pos.y + viewport->Size.y / 2},
                            ImGuiCond_Always, {0.5f, 0.5f});
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    // Without padding the first cursor position is the window's corner, so the rectangle built
    // from it below covers the whole window.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleColor(ImGuiCol_WindowBg, toolkit_colour(kPanelBackground));
    bool open = true;
    if (ImGui::Begin("filelog-window", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_NoScrollWithMouse)) {
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        open = show_file_log({{origin.x, origin.y}, {origin.x + size.x, origin.y + size.y}}, state, config, actions);
    }
    // Called whatever Begin answered, as the toolkit requires. When Begin answers false, open
    // stays true, so a window that was not drawn does not count as closed.
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    return open;
}

}  // namespace quorvane::ui
