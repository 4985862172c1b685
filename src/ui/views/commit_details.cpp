/*
 * Draws one commit as two columns: the header rows above the changed files on the left, the
 * selected file's diff on the right, with a draggable bar between them. The row painters only
 * report what was clicked, and show_commit_details acts on it once their child windows are closed.
 * A clicked parent becomes an action for the caller, while a clicked file changes the details
 * directly, before the diff is drawn. Heights come from details_info_height and the column width
 * from config.details_fraction, which the bar writes at the end of the frame for the next one.
 */
#include "ui/views/commit_details.h"
#include "ui/views/diff_panel.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "engine/args.h"
#include "model/action.h"
#include "model/config.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/marks.h"
#include "ui/kit/paint_util.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"
#include "ui/kit/probe.h"
#include "ui/views/commit_menu.h"
#include "ui/views/metrics.h"

namespace quorvane::ui {

using namespace chrome_detail;
using paint::Rect;

namespace {

constexpr float kHeaderRowHeight = 17.0f;
constexpr float kFileRowHeight = 23.5f;
constexpr float kLabelGap = 4.0f;      // after the widest label
constexpr float kParentGap = 8.0f;     // between two parents' links
constexpr float kMessageGap = 8.0f;    // above the message
constexpr std::size_t kShownIdLength = 10;  // characters of a parent's id
constexpr float kPathRightRoom = 38.0f;
// The two bars, "Commit" and the changed files' count, with the header rows between them; the
// header rows take a share of what the bars leave, within limits, and leave the files a minimum.
constexpr float kBarHeight = 28.0f;
constexpr float kBarTextInset = 8.0f;
constexpr float kBarTextRightMargin = 4.0f;
// Two bars of 28, each with a rule of 1: 2 * 29 = 58.
constexpr float kBarsRoom = 58.0f;  // both bars and their rules
constexpr float kInfoShare = 0.55f;
constexpr float kMinInfoHeight = 110.0f;
constexpr float kMaxInfoHeight = 230.0f;
// Twice the height of a file row: 2 * 23.5 = 47.
constexpr float kMinFilesHeight = 47.0f;
constexpr float kInfoInsetX = 8.0f;
constexpr float kInfoInsetY = 3.0f;

// A value after its label, vertically centred in the 17-point row.
void show_value(std::string_view text) {
    // Continues on the label's line. With a 13-point text line the cursor moves down (17 - 13) / 2
    // = 2; a font taller than the row gives 0 instead of moving up.
    ImGui::SameLine(0, 0);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + std::max((kHeaderRowHeight - ImGui::GetTextLineHeight()) / 2, 0.0f));
    shown_by_toolkit(text);
    // Unformatted, so a "%" in a name is shown as it is; the explicit end is needed because a
    // string_view need not be null-terminated.
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

// The header rows; returns the parent whose link was clicked.
std::optional<std::string> show_header_rows(const CommitInfo& info) {
    // Measured on the longest label so that all values start in one column. A longer label added
    // below has to be measured here instead.
    const float label_w = std::ceil(text_width("Quem registrou:", text_style_font(TextStyle::Body))) + kLabelGap;
    std::optional<std::string> clicked;
    show_label_cell(label_w, "Commit:");
    show_value(info.id + " [" + info.short_id + "]");
    show_label_cell(label_w, "Pais:");
    if (info.parents.empty()) {
        show_value("nenhum (primeiro commit)");
    } else {
        for (std::size_t k = 0; k < info.parents.size(); ++k) {
            // The link shows the first ten characters, but a click returns the whole id, which is
            // what SelectCommit receives. A merge commit has two or more links side by side.
            const std::string& parent = info.parents[k];
            const std::string shown = parent.substr(0, kShownIdLength);
            ImGui::SameLine(0, k == 0 ? 0 : kParentGap);
            ImGui::SetCursorPosY(ImGui::GetCursorPosY() +
                                 std::max((kHeaderRowHeight - ImGui::GetTextLineHeight()) / 2, 0.0f));
            ImGui::PushID(static_cast<int>(k));
            ImGui::PushStyleColor(ImGuiCol_Text, toolkit_colour(light_style().hyperlink));
            ImGui::TextUnformatted(shown.c_str());
            ImGui::PopStyleColor();
            if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
            if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) clicked = parent;
            ImGui::PopID();
        }
    }
    show_label_cell(label_w, "Autor:");
    show_value(info.author_name + " <" + info.author_email + ">");
    show_label_cell(label_w, "Data:");
    show_value(format_long_date(info.date));
    show_label_cell(label_w, "Quem registrou:");
    show_value(info.committer_name);
    ImGui::Dummy({1, kMessageGap});
    // A wrap position of 0 means the right edge of the window, so long message lines wrap there;
    // the rows above do not wrap.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(shown_by_toolkit(info.message).data());
    ImGui::PopTextWrapPos();
    return clicked;
}

void show_file_menu(const std::filesystem::path& repo_folder, const ChangedFile& file, const std::string& commit_id,
                    std::vector<Action>& actions) {
    const auto style = apply_menu_style(0);
    ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, {0.0f, 0.5f});
    auto entries = changed_file_menu_entries(repo_folder, file.path, commit_id);
    std::vector<std::string> labels;
    for (const auto& entry : entries) labels.push_back(entry.first);
    const float width = menu_button_width(labels, 0);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        // These positions belong to the order built by changed_file_menu_entries: the separators
        // come before the file history and before the restore entry. Inserting an entry earlier in
        // that list shifts them.
        if (k == 3 || k == 5) show_menu_separator();
        if (ImGui::Button(entries[k].first.c_str(), {width, 0})) {
            // The action can be moved out because the entries are built anew on each frame the
            // menu is open.
            actions.push_back(std::move(entries[k].second));
            ImGui::CloseCurrentPopup();
        }
    }
    ImGui::PopStyleVar();
}

// The changed files; the index of a row clicked this frame.
std::optional<std::size_t> show_file_rows(const std::filesystem::path& repo_folder, const CommitDetailsState& details,
                                          std::vector<Action>& actions) {
    std::optional<std::size_t> clicked;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const paint::FontSpec body = text_style_font(TextStyle::Body);
    ImGuiListClipper clipper;
    // The clipper works out the visible rows from this fixed height alone, so a long list costs
    // only the rows on screen. Each row must advance the cursor by exactly this much, or the rows
    // and the scroll bar drift apart; the caller sets the vertical item spacing to 0 for that
    // reason.
    clipper.Begin(static_cast<int>(details.files.size()), kFileRowHeight);
    while (clipper.Step()) {
        for (int n = clipper.DisplayStart; n < clipper.DisplayEnd; ++n) {
            const auto i = static_cast<std::size_t>(n);
            const ChangedFile& file = details.files[i];
            const Rect row = take_row(kFileRowHeight);
            // The index keeps the rows' ids apart, as each row uses the same "file" and
            // "file-menu" names.
            ImGui::PushID(n);
            const Hit hit = interact(row, ImGui::GetID("file"));
            if (hit.visible && probing()) probe_item("details/file/" + file.path);
            if (i == details.selected_file)
                fill_rect(list, row, kSelectedCommitFile);
            else if (hit.hovered)
                fill_rect(list, row, kHoverFill);
            paint_hline(list, row.min.x, row.max.x, row.max.y - 0.5f, kColumnRule);
            const float cy = row.center().y;
            add_status_badge(list, row.min.x + kFileBadgeCentre, cy, static_cast<char32_t>(file.status));
            paint_text(list, row.min.x + kFilePathLeft, cy, row.width() - kPathRightRoom, changed_file_text(file), body,
                       kText);
            // A right click selects the row as well, so the diff beside the list belongs to the
            // file whose menu opens.
            if (hit.clicked || (hit.hovered && ImGui::IsMouseReleased(ImGuiMouseButton_Right))) clicked = i;
            if (hit.visible && ImGui::BeginPopupContextItem("file-menu")) {
                show_file_menu(repo_folder, file, details.info.id, actions);
                ImGui::EndPopup();
            }
            ImGui::PopID();
        }
    }
    return clicked;
}

}  // namespace

// The header gets 55% of what the bars leave, held between 110 and 230, but the files' minimum
// wins over the header's. A panel of 400 leaves 342 and gives 188.1; one of 200 leaves 142, where
// 78.1 is raised to 110 and then cut to 142 - 47 = 95. A panel of 58 or less gives 0.
float details_info_height(float panel_height) {
    const float a = std::max(panel_height - kBarsRoom, 0.0f);
    return std::min(std::clamp(kInfoShare * a, kMinInfoHeight, kMaxInfoHeight), std::max(a - kMinFilesHeight, 0.0f));
}

std::string changed_files_title(std::size_t count) {
    if (count == 1) return "1 arquivo alterado";
    return std::to_string(count) + " arquivos alterados";
}

// Git paths are bytes and need not be valid UTF-8, so they are decoded with replacement for
// display only.
std::string changed_file_text(const ChangedFile& file) {
    if (file.old_path) return decode_utf8_lossy(*file.old_path + " \u2192 " + file.path);
    return decode_utf8_lossy(file.path);
}

std::vector<std::pair<std::string, Action>> changed_file_menu_entries(const std::filesystem::path& repo_folder,
                                                                      const std::string& path,
                                                                      const std::string& commit_id) {
    std::vector<std::pair<std::string, Action>> out;
    // Points into the working copy, so opening or revealing shows the file as it is on disk now,
    // not as it was in the commit.
    const std::filesystem::path joined = repo_folder / std::filesystem::path(path);
    out.emplace_back("Abrir arquivo", Action::OpenPath{joined});
    out.emplace_back("Mostrar na pasta", Action::RevealPath{joined});
    out.emplace_back("Copiar caminho", Action::CopyText{decode_utf8_lossy(path)});
    // History, blame and restore take the raw path, since git has to find the file by its exact
    // bytes; only the copied and displayed text is decoded.
    out.emplace_back("Histórico do arquivo", Action::ShowFileHistory{path});
    out.emplace_back("Quem alterou cada linha", Action::ShowBlame{path, commit_id});
    std::string message = "\"" + decode_utf8_lossy(path) + "\" na sua cópia de trabalho será substituído pela versão deste commit.";
    Action restore = Action::RunGitInActiveTab{"Restaurar arquivo", build_restore_file_args(commit_id, path)};
    // The git command overwrites the working copy's file, so it is wrapped in a confirmation with
    // the question above instead of being returned as the entry's direct action.
    out.emplace_back("Restaurar o arquivo como estava neste commit",
                     confirm_action("Restaurar arquivo", std::move(message), "Restaurar", std::move(restore)));
    return out;
}

void show_commit_details(const Rect& rect, std::string_view id, const std::filesystem::path& repo_folder,
                         std::optional<CommitDetailsState>& details, Config& config, std::vector<Action>& actions) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const paint::FontSpec body = text_style_font(TextStyle::Body);
    fill_rect(list, rect, kContentBackground);
    if (!details) {
        paint_centered_text(list, rect.center().x, rect.center().y, "Selecione um commit", body, kTextMuted);
        return;
    }
    const std::string name(id);
    const float left = rect.min.x, top = rect.min.y, right = rect.max.x, bottom = rect.max.y;
    const float w = rect.width(), h = rect.height();
    // Rounded to a whole point so that the column edge stays sharp. With left 100, width 900 and
    // fraction 0.4 this is 460; the split bar below inverts it, (460 - 100) / 900 = 0.4, and
    // clamps the result.
    const float xs = std::round(config.details_fraction * w + left);
    // The outer child windows only clip and never scroll; the scrolling happens in the inner ones.
    const ImGuiWindowFlags still =
        ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;

    // "Commit" bar.
    const float text_cut = kBarTextInset + kBarTextRightMargin;
    fill_rect(list, {{left, top}, {xs, top + kBarHeight}}, kPanelBackground);
    paint_hline(list, left, xs, top + kBarHeight, kRule);
    paint_text(list, left + kBarTextInset, top + kBarHeight / 2, xs - left - text_cut, "Commit", body, kText);

    // Header rows.
    const float info_h = details_info_height(h);
    // The rule under the header rows. For top 0 and height 400 it lies at 29 + 188.1 = 217.1, the
    // second bar ends at 246.1 and the file rows start at 247.1.
    const float c = top + (kBarHeight + 1) + info_h;
    std::optional<std::string> parent;
    const Rect info{{left + kInfoInsetX, top + (kBarHeight + 1) + kInfoInsetY}, {xs - kInfoInsetX, c - kInfoInsetY}};
    if (info.is_positive()) {
        ImGui::SetCursorScreenPos(im(info.min));
        if (ImGui::BeginChild((name + "-info").c_str(), {info.width(), info.height()}, false, still)) {
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0.0f});
            // The commit's id is part of the window id, so each commit has its own scroll position
            // and a newly selected one starts at the top.
            const std::string scroll_id = name + "info" + details->info.id;
            if (ImGui::BeginChild(scroll_id.c_str(), {info.width(), info.height()}, false,
                                  ImGuiWindowFlags_NoBackground))
                parent = show_header_rows(details->info);
            ImGui::EndChild();
            ImGui::PopStyleVar();
        }
        // EndChild is called even when BeginChild returned false, as ImGui requires; the style
        // push and pop stay together inside the branch.
        ImGui::EndChild();
    }
    if (parent) actions.push_back(Action::SelectCommit{*parent});
    paint_hline(list, left, xs, c, kRule);

    // Changed files.
    fill_rect(list, {{left, c + 1}, {xs, c + (kBarHeight + 1)}}, kPanelBackground);
    paint_hline(list, left, xs, c + (kBarHeight + 1), kRule);
    paint_text(list, left + kBarTextInset, c + (kBarHeight / 2 + 1), xs - left - text_cut,
               changed_files_title(details->files.size()), body, kText);
    const Rect files{{left, c + (kBarHeight + 2)}, {xs, bottom}};
    std::optional<std::size_t> clicked;
    if (files.is_positive()) {
        ImGui::SetCursorScreenPos(im(files.min));
        if (ImGui::BeginChild((name + "-files").c_str(), {files.width(), files.height()}, false, still)) {
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0.0f});
            const std::string scroll_id = name + "files" + details->info.id;
            if (ImGui::BeginChild(scroll_id.c_str(), {files.width(), files.height()}, false,
                                  ImGuiWindowFlags_NoBackground))
                clicked = show_file_rows(repo_folder, *details, actions);
            ImGui::EndChild();
            ImGui::PopStyleVar();
        }
        ImGui::EndChild();
    }
    // Done before the diff panel below, so the new file's diff is drawn in this same frame. A
    // click on the file already selected does not load it again.
    if (clicked && *clicked != details->selected_file) select_details_file(*details, repo_folder, *clicked, config);

    // The selected file's diff.
    const Rect diff{{xs + kSplitterWidth, top}, {right, bottom}};
    show_diff_panel(diff, name + "-diff", details->slot, DiffMode::CommitFile, config, actions);

    // Split bar.
    if (auto p = show_splitter({{xs, top}, {xs + kSplitterWidth, bottom}}, name + "-details-split", true))
        config.details_fraction = std::clamp((p->x - left) / w, kMinSideFraction, kMaxSideFraction);
}

}  // namespace quorvane::ui
