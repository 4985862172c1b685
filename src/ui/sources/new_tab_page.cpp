/*
 * Draws the page of a tab without a repository: the header picks the section, and the body below
 * is drawn for whichever section is then current. NewTabPage carries the state between frames,
 * including the section, the form texts and a folder handed back by the chooser. The remote
 * section fills the whole body and can pass its choice to the clone form; the others share an
 * inset child window and one form style. The helpers at the end wrap ImGui widgets with fonts,
 * colours and IDs, and much of their code relies on ImGui's notion of the last item, so the order
 * of calls matters.
 */
#include "ui/sources/new_tab_page.h"
#include "ui/sources/remote_panel.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "base/paths.h"
#include "shell/bridge.h"
#include "ui/kit/paint_util.h"
#include "ui/kit/probe.h"
#include "ui/sources/local_repos.h"
#include "ui/sources/metrics.h"
#include "ui/sources/repo_forms.h"

namespace quorvane::ui {

using namespace chrome_detail;
using paint::Rect;

namespace {

constexpr float kHeaderHeight = 61.0f;
// The section buttons of the header, centred on their items' columns, and the rule between the
// first two and the rest.
constexpr float kSectionHalfWidth = 32.0f;
constexpr float kSectionTop = 1.0f;
// The underline of the selected section lies here, one point above the rule that closes the header
// at 61.
constexpr float kSectionBottom = 60.0f;
constexpr float kSectionIconMiddle = 22.0f;
constexpr float kSectionIconSize = 19.0f;
constexpr float kSectionLabelMiddle = 46.0f;
constexpr float kUnderlineWidth = 2.0f;
// Halfway between the centres of the second and third items, 100 and 240; it must move if those
// centres do.
constexpr float kDividerLeft = 170.0f;
constexpr float kDividerTop = 10.0f;
constexpr float kDividerBottom = 50.0f;
// The body of the other sections, inset from the page.
constexpr float kBodyLeft = 46.0f;
constexpr float kBodyTop = 101.0f;
constexpr float kBodyRightMargin = 24.0f;
constexpr float kBodyBottomMargin = 12.0f;
constexpr float kPageHeadingTextSize = 34.0f;
constexpr float kPageButtonGap = 6.0f;  // above the main button
constexpr float kFolderComboWidth = 280.0f;
constexpr paint::Vector2 kFormSpacing{14.0f, 9.0f};
constexpr paint::Srgba8 kSectionIcon = kSidebarIcon;
constexpr paint::Srgba8 kSectionUnderline = kChromeBlue;


// Holds a font on ImGui's stack for a block. When no font is found nothing is pushed, and the text
// keeps the current font. Copying is barred because a copy would pop the same push twice.
class FontScope {
public:
    explicit FontScope(const paint::FontSpec& spec) : font_(shell::imgui_font(spec)) {
        if (font_) ImGui::PushFont(font_);
    }
    ~FontScope() {
        if (font_) ImGui::PopFont();
    }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    // Kept so that the destructor pops exactly when the constructor pushed; null means nothing was
    // pushed.
    ImFont* font_;
};

// The frame of a field under the pointer or with the keyboard focus, over the resting border.
void outline_last_item() {
    // These queries refer to the last submitted item, so the call must come right after the field,
    // before another widget. Focus wins over hover when both hold.
    const bool active = ImGui::IsItemActive() || ImGui::IsItemFocused();
    const bool hovered = ImGui::IsItemHovered();
    if (!active && !hovered) return;
    ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                        toolkit_colour(active ? kSectionSelected : kFieldBorderHovered),
                                        ImGui::GetStyle().FrameRounding, 0, kFieldOutlineWidth);
}

void show_header(const Rect& rect, NewTabPage& page) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float x0 = rect.min.x, y0 = rect.min.y;
    fill_rect(list, {{x0, y0}, {rect.max.x, y0 + kHeaderHeight}}, kPanelBackground);
    line(list, {x0, y0 + kHeaderHeight}, {rect.max.x, y0 + kHeaderHeight}, 1.0f, kRule);
    line(list, {x0 + kDividerLeft, y0 + kDividerTop}, {x0 + kDividerLeft, y0 + kDividerBottom}, 1.0f, kRule);
    for (const NewTabSectionItem& item : new_tab_section_items()) {
        const float c = x0 + item.centre;
        // The item centred at 100 gets a click area from 68 to 132 across and from 1 to 60 down,
        // relative to the page's corner.
        const Rect area{{c - kSectionHalfWidth, y0 + kSectionTop}, {c + kSectionHalfWidth, y0 + kSectionBottom}};
        const Hit hit = interact(area, id_of(std::string("section") + item.label));
        const bool selected = page.section == item.section;
        if (hit.hovered && !selected)
            fill_rect(list, area, kHoverFill, paint::Shape::CornerRadii::same(kHoverCornerRadius));
        paint_icon(list, item.icon, c, y0 + kSectionIconMiddle, kSectionIconSize,
                   selected ? kSectionSelected : kSectionIcon);
        paint_centered_text(list, c, y0 + kSectionLabelMiddle, item.label, body_font(kBodyTextSize),
                            selected ? kSectionSelected : kText);
        if (selected)
            line(list, {c - kSectionHalfWidth, y0 + kSectionBottom}, {c + kSectionHalfWidth, y0 + kSectionBottom},
                 kUnderlineWidth, kSectionUnderline);
        // Applied after this item is painted, so its selected look comes with the next frame,
        // while the body, drawn after the header, already shows the new section.
        if (hit.clicked) page.section = item.section;
    }
}

}  // namespace

const std::vector<NewTabSectionItem>& new_tab_section_items() {
    static const std::vector<NewTabSectionItem> items = {
        {NewTabSection::Local, "Local", IconKind::Monitor, 30},
        {NewTabSection::Remoto, "Remoto", IconKind::Cloud, 100},
        {NewTabSection::Clonar, "Clonar", IconKind::Pull, 240},
        {NewTabSection::Adicionar, "Adicionar", IconKind::Folder, 310},
        {NewTabSection::Criar, "Criar", IconKind::Plus, 380},
    };
    return items;
}

void show_new_tab_page(const Rect& rect, NewTabPage& page, Config& config,
                       const std::vector<std::filesystem::path>& open_repo_paths, const OverviewMap& overviews,
                       const RemoteListingCache& remote_cache, std::vector<Action>& actions) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    fill_rect(list, rect, kContentBackground);
    show_header(rect, page);

    const float x0 = rect.min.x, y0 = rect.min.y, x1 = rect.max.x, y1 = rect.max.y;
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoBackground;
    if (page.section == NewTabSection::Remoto) {
        // A repository chosen in the panel goes to the clone form, named and placed as a typed source.
        const Rect body{{x0, y0 + kHeaderHeight}, {x1, y1}};
        ImGui::SetCursorScreenPos({body.min.x, body.min.y});
        // Filled only in a frame where the panel returns a repository. It is acted on after
        // EndChild, once the child window is closed.
        std::optional<RemoteCloneChoice> choice;
        if (ImGui::BeginChild("remote-page", {std::max(body.width(), 1.f), std::max(body.height(), 1.f)}, false,
                              flags | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse))
            choice = show_remote_panel(body, page.remote, config, remote_cache, actions);
        ImGui::EndChild();
        // The header and the remote panel are already drawn for this frame, so the clone form
        // appears in the next one.
        if (choice) {
            page.section = NewTabSection::Clonar;
            page.clone_source = choice->source;
            // Both are emptied before follow_clone_source runs, so no destination left from an
            // earlier source is present when it fills in the form.
            page.clone_destination.clear();
            page.last_suggested_destination.clear();
            follow_clone_source(page, config.projects_dir);
        }
        return;
    }

    ImGui::SetCursorScreenPos({x0 + kBodyLeft, y0 + kBodyTop});
    // A page of 800 by 600 leaves a body of 730 by 487. The floor of 1 matters because ImGui gives
    // zero and negative child sizes a meaning of their own.
    const ImVec2 size{std::max(x1 - kBodyRightMargin - (x0 + kBodyLeft), 1.f),
                      std::max(y1 - kBodyBottomMargin - (y0 + kBodyTop), 1.f)};
    if (ImGui::BeginChild("newtab-body", size, false, flags)) {
        // Lives inside this block so that its styles are popped before EndChild; ImGui expects a
        // window's style pushes and pops to balance within it.
        FormStyleScope style;
        switch (page.section) {
            case NewTabSection::Local: show_local_repos_page(page, config, open_repo_paths, overviews, actions); break;
            case NewTabSection::Clonar:
                // A size of zero takes all the room left, giving the clone form a scroll area of
                // its own. EndChild is due even when BeginChild returns false.
                if (ImGui::BeginChild("clone-scroll", {0, 0}, false, flags)) show_clone_page(page, config, actions);
                ImGui::EndChild();
                break;
            case NewTabSection::Adicionar: show_add_repo_page(page, config, actions); break;
            case NewTabSection::Criar: show_create_repo_page(page, config, actions); break;
            // Already handled by the early return above; the case keeps the switch complete.
            case NewTabSection::Remoto: break;
        }
    }
    ImGui::EndChild();
}

// Comes on top of ImGui's item spacing: under the form style a paragraph is followed by 9 points
// of spacing plus the 4 of kParagraphGap, 13 in all.
void add_page_space(float points) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points); }

void show_page_text(std::string_view text, float size, paint::Srgba8 colour) {
    FontScope font(body_font(size));
    ImGui::PushStyleColor(ImGuiCol_Text, toolkit_colour(colour));
    // Zero wraps at the right edge of the window's content, so long paragraphs follow the page's
    // width.
    ImGui::PushTextWrapPos(0.f);
    // The end is passed explicitly because a string_view need not end in a null character.
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

void show_page_heading(std::string_view text) {
    show_page_text(text, kPageHeadingTextSize, kPageHeading);
    add_page_space(kParagraphGap);
}

void show_page_description(std::string_view text, paint::Srgba8 colour) {
    show_page_text(text, kPageTextSize, colour);
    add_page_space(kParagraphGap);
}

bool show_page_button(std::string_view text, bool enabled) {
    add_page_space(kPageButtonGap);
    // The same fill serves the resting, hovered and pressed states, so the button does not react
    // visibly to the pointer. ImGui is not told that it is disabled; the return value filters
    // those clicks.
    const paint::Srgba8 fill = enabled ? kPageButton : kPageButtonDisabled;
    ImGui::PushStyleColor(ImGuiCol_Button, toolkit_colour(fill));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, toolkit_colour(fill));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, toolkit_colour(fill));
    ImGui::PushStyleColor(ImGuiCol_Text, toolkit_colour(paint::Srgba8::white()));
    bool clicked = false;
    {
        FontScope font(bold_font(kPageTextSize));
        // ImGui hides what follows ## but counts it in the ID, which keeps this button apart from
        // a plain one with the same text.
        const std::string label = std::string(text) + "##page-button";
        clicked = ImGui::Button(label.c_str(), {kPageButtonWidth, kPageButtonHeight});
        if (probing()) probe_item("page/" + std::string(text));
    }
    ImGui::PopStyleColor(4);
    return clicked && enabled;
}

WidgetResponse show_secondary_button(std::string_view text, float width) {
    ImGui::PushStyleColor(ImGuiCol_Button, toolkit_colour(kSecondaryButton));
    WidgetResponse r;
    {
        FontScope font(body_font(kPageTextSize));
        // The label is also the ID, so two buttons with the same text in one window need different
        // ID scopes, as show_path_field_row provides.
        const std::string label(text);
        r.clicked = ImGui::Button(label.c_str(), {width, kPageButtonHeight});
    }
    ImGui::PopStyleColor();
    r.rect = {pt(ImGui::GetItemRectMin()), pt(ImGui::GetItemRectMax())};
    r.hovered = ImGui::IsItemHovered();
    return r;
}

WidgetResponse show_hint_text_field(std::string& text, std::string_view hint, float width) {
    WidgetResponse r;
    // Every field is labelled "##field", so the address of its string tells them apart. The string
    // must stay at the same address between frames, or the field loses its focus.
    ImGui::PushID(&text);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {kFieldPadding.x, kFieldPadding.y});
    {
        FontScope font(body_font(kFieldTextSize));
        ImGui::SetNextItemWidth(width);
        const std::string hint_text(hint);
        r.changed = ImGui::InputTextWithHint("##field", hint_text.c_str(), &text);
    }
    ImGui::PopStyleVar();
    ImGui::PopID();
    r.rect = {pt(ImGui::GetItemRectMin()), pt(ImGui::GetItemRectMax())};
    r.hovered = ImGui::IsItemHovered();
    r.active = ImGui::IsItemActive();
    outline_last_item();
    return r;
}

WidgetResponse show_page_search_field(std::string& text, std::string_view hint, float width) {
    SearchFieldLook look;
    look.font = body_font(kFieldTextSize);
    look.padding = kFieldPadding;
    look.glass_room = 0.0f;
    look.glass = SearchGlass::None;
    const WidgetResponse r = show_search_field(text, hint, width, look);
    outline_last_item();
    return r;
}

bool show_path_field_row(std::string& text, FolderField which, NewTabPage& page, std::string_view hint,
                         const std::string& default_folder, std::vector<Action>& actions) {
    const WidgetResponse field = show_hint_text_field(text, hint, kFieldWidth);
    if (probing()) probe_rect("page-field/" + std::string(hint), im(field.rect.min), im(field.rect.max));
    bool changed = field.changed;
    ImGui::SameLine();
    // Several rows can share a page, and each has a "Procurar" button; the text's address keeps
    // their IDs distinct.
    ImGui::PushID(&text);
    const bool browse = show_secondary_button("Procurar", kPageButtonWidth).clicked;
    ImGui::PopID();
    if (browse) actions.push_back(Action::PickFolder{which, picker_start_folder(text, default_folder)});
    // The chooser's answer arrives through the page, not from the click above. Only the row whose
    // `which` matches takes it, and an answer for another field is left in place. Taking it
    // empties page.picked, so it is applied once, and it counts as a change even if the path is
    // the same.
    if (page.picked && page.picked->first == which) {
        text = std::move(page.picked->second);
        page.picked.reset();
        changed = true;
    }
    return changed;
}

void show_bookmark_folder_combo(std::string& folder_choice, const Config& config) {
    // The choice is left as it was; an empty one stands for the root, shown as "[Raiz]".
    if (config.folders.empty()) return;
    {
        FontScope font(body_font(kPageTextSize));
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Pasta na lista:");
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(kFolderComboWidth);
    const std::string shown = folder_choice.empty() ? "[Raiz]" : folder_choice;
    if (ImGui::BeginCombo("##repo-folder", shown.c_str())) {
        show_repo_folder_contents(folder_choice, config.folders);
        ImGui::EndCombo();
    }
    outline_last_item();
}

// Pushes two style variables and two colours, which the destructor pops by count; a push added
// here needs the matching count there.
FormStyleScope::FormStyleScope() {
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, kFieldOutlineWidth);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {kFormSpacing.x, kFormSpacing.y});
    ImGui::PushStyleColor(ImGuiCol_Border, toolkit_colour(kFieldBorder));
    ImGui::PushStyleColor(ImGuiCol_NavHighlight, toolkit_colour(kSectionSelected));
}

FormStyleScope::~FormStyleScope() {
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(2);
}

}  // namespace quorvane::ui
