/*
 * Lays out, paints and hit-tests the band of tabs in immediate mode, appending what the user asked
 * for to the caller's action vector and leaving the tabs themselves unchanged. Within a frame the
 * titles and badges are measured first, because the factor that shrinks tabs depends on the sum of
 * their wishes. The resulting widths then drive one pass from left to right that paints tabs and
 * reads their clicks. The new-tab and list buttons follow wherever the last tab ended, while the
 * bookmarks button hangs from the band's right end. The drop-down list reuses the titles measured
 * for the tabs.
 */
#include "ui/chrome/tab_strip.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "ui/kit/icons.h"
#include "ui/kit/paint_util.h"
#include "ui/kit/popups.h"
#include "ui/kit/widgets.h"
#include "ui/kit/probe.h"
#include "ui/kit/glyphs.h"

namespace quorvane::ui {

using namespace chrome_detail;
using paint::Rect;
using paint::Srgba8;

namespace {

// A tab's width: its title, its badge and a margin, within limits; the strip keeps room for the
// new-tab and tab-list buttons after the tabs.
constexpr float kTabMargin = 52.0f;
constexpr float kMinTabWidth = 98.0f;
constexpr float kMaxTabWidth = 240.0f;
// Covers 8 before the first tab, 4 + 24 + 4 + 26 for the two buttons and 34 for the bookmarks
// button, 100 together. The other 8 remain as a gap before the bookmarks button when the tabs fill
// their room.
constexpr float kStripButtonsRoom = 108.0f;
constexpr float kFirstTabLeft = 8.0f;
constexpr float kTabGap = 2.0f;  // taken from each tab's right end
constexpr paint::Shape::CornerRadii kTabCorners{2, 2, 0, 0};
// Inside a tab: the title, the room at its right (the close button on the active tab), the badge.
constexpr float kTitleInset = 9.0f;
// Counted from the title's own start, so without a badge the title ends 32 - 9 = 23 before the
// tab's right end. The close button begins 12 + 8.5 = 20.5 before it, which leaves 2.5 between
// them.
constexpr float kActiveTitleRoom = 32.0f;
constexpr float kTitleRoom = 14.0f;
constexpr float kBadgePadding = 12.0f;  // around its text, both sides together
// Part of the badge's padding stays unpainted as a gap after the title: of the 12, 9 are filled,
// 4.5 on each side of the text.
constexpr float kBadgeLeftCut = 3.0f;
constexpr float kBadgeInsetY = 4.0f;
constexpr float kActiveBadgeRight = 24.0f;  // from the tab's right end
constexpr float kBadgeRight = 5.0f;
// The close button of the active tab and its cross.
constexpr float kCloseInset = 12.0f;  // from the tab's right end to its centre
constexpr float kCloseSide = 17.0f;
constexpr float kCrossHalf = 4.0f;
constexpr float kCrossStroke = 1.2f;
// The buttons after the tabs: new tab, the tab list, and the bookmarks toggle at the strip's end.
constexpr float kButtonGap = 4.0f;
constexpr float kPlusWidth = 24.0f;
constexpr float kButtonInsetTop = 1.0f;
constexpr float kButtonInsetBottom = 1.0f;
constexpr float kPlusIconSize = 18.0f;
constexpr float kTabListWidth = 26.0f;
constexpr float kBookmarksRightCut = 34.0f;
constexpr float kBookmarksRightMargin = 6.0f;
constexpr float kBarsHalf = 7.0f;  // the bookmarks glyph: three bars
constexpr float kBarsGap = 4.0f;
constexpr float kBarsStroke = 1.4f;

// Measuring and painting share these two fonts. Changing the font in one place alone would make
// the widths disagree with the text drawn.
const paint::FontSpec title_font{kTabTitleTextSize, paint::FontFamily::proportional()};
const paint::FontSpec badge_font = text_style_font(TextStyle::Small);

// What the measuring pass keeps of a tab for the rest of the frame. The badge width includes its
// padding and stays 0 without a badge, so it can be added and subtracted unconditionally.
struct TabInfo {
    std::string title;
    std::optional<std::string> badge;
    float badge_width = 0;
    float desired = 0;
};

void show_tab_list_entries(const std::vector<TabInfo>& infos, std::size_t active, std::vector<Action>& actions) {
    for (std::size_t i = 0; i < infos.size(); ++i) {
        // The position serves as the ID because two tabs may carry the same title, which would
        // otherwise give two entries one ID.
        ImGui::PushID(static_cast<int>(i));
        shell::ensure_glyphs(infos[i].title);
        // Choosing the active tab here also appends SelectTab, unlike a click on the active tab in
        // the strip.
        if (ImGui::Selectable(infos[i].title.c_str(), i == active)) actions.push_back(Action::SelectTab{i});
        ImGui::PopID();
    }
}

// The drop-down button inside its own area: plain at rest, lightly shaded under the pointer.
void show_tab_list_button(const std::vector<TabInfo>& infos, std::size_t active, std::vector<Action>& actions) {
    // These four colours and the border size are meant for the button alone. They are popped
    // before the popup begins, so its entries keep the normal style.
    ImGui::PushStyleColor(ImGuiCol_Button, toolkit_colour(Srgba8::transparent()));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, kTabListButtonHover);
    ImGui::PushStyleColor(ImGuiCol_Border, toolkit_colour(Srgba8::transparent()));
    ImGui::PushStyleColor(ImGuiCol_Text, toolkit_colour(Srgba8::white()));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    static const char* arrow = "\u23f7";
    shell::ensure_glyphs(arrow);
    const ImVec2 size = ImGui::GetContentRegionAvail();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The ID has to come from the same string and the same ID stack as OpenPopup and BeginPopup
    // below, or the placement would concern another popup.
    place_popup_below({{at.x, at.y}, {at.x + size.x, at.y + size.y}}, ImGui::GetID("tab-list-menu"));
    // ImGui reads a button size of 0 as "fit the label" and a negative one as a distance from the
    // right edge, so both sides are kept at 1 or more.
    if (ImGui::Button(arrow, {std::max(size.x, 1.0f), std::max(size.y, 1.0f)})) ImGui::OpenPopup("tab-list-menu");
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(4);
    if (ImGui::BeginPopup("tab-list-menu")) {
        show_tab_list_entries(infos, active, actions);
        ImGui::EndPopup();
    }
}

// Runs inside the open popup of one tab, whose position travels in the Action. A plain ImGui
// button does not close its popup, hence the explicit CloseCurrentPopup after each choice.
void show_tab_context_menu(std::size_t index, std::vector<Action>& actions) {
    auto style = apply_menu_style(0);
    if (ImGui::Button("Fechar")) {
        actions.push_back(Action::CloseTabAt{index});
        ImGui::CloseCurrentPopup();
    }
    if (ImGui::Button("Fechar as outras")) {
        actions.push_back(Action::CloseOtherTabs{index});
        ImGui::CloseCurrentPopup();
    }
}

}  // namespace

// The variant decides the title. For a repository tab the unique_ptr is dereferenced without a
// check, so it must not be null.
std::string tab_title(const Tab& tab) {
    if (const auto* repo = std::get_if<std::unique_ptr<RepoTab>>(&tab)) return (*repo)->name;
    return "Nova aba";
}

std::optional<std::string> ahead_behind_text(const Tab& tab) {
    const auto* repo = std::get_if<std::unique_ptr<RepoTab>>(&tab);
    if (!repo || !(*repo)->snapshot) return std::nullopt;
    const RepoRefs& refs = (*repo)->snapshot->refs;
    if (!refs.head_branch) return std::nullopt;
    for (const LocalBranch& b : refs.local_branches) {
        if (b.name != *refs.head_branch) continue;
        std::string text;
        if (b.behind != 0) text = std::to_string(b.behind) + " \u2193";
        if (b.ahead != 0) {
            if (!text.empty()) text += "  ";
            text += std::to_string(b.ahead) + " \u2191";
        }
        // No value rather than an empty string, since the strip would still paint a padded badge
        // around empty text.
        if (text.empty()) return std::nullopt;
        return text;
    }
    return std::nullopt;
}

// A title of 100 without a badge wishes for 152. A title of 30 gives 82 and is raised to 98; a
// title of 200 with a badge of 40 gives 292 and is cut to 240.
float desired_tab_width(float title_width, float badge_width) {
    return std::clamp(title_width + badge_width + kTabMargin, kMinTabWidth, kMaxTabWidth);
}

std::vector<float> tab_widths(std::span<const float> desired, float strip_width) {
    float sum = 0;
    for (float d : desired) sum += d;
    // Tabs shrink together but never grow. In a strip of 800 there is room for 692, so five tabs
    // wishing for 200 get a scale of 0.692 and 138 each. The lower bound of 1 on the sum avoids
    // dividing by zero without tabs.
    const float scale = std::min(1.0f, (strip_width - kStripButtonsRoom) / std::max(sum, 1.0f));
    std::vector<float> out;
    out.reserve(desired.size());
    // Rounding down keeps the total within the room. The minimum width is not applied again, so
    // many tabs can end up narrower than 98.
    for (float d : desired) out.push_back(std::floor(d * scale));
    return out;
}

void show_tab_strip(const Rect& rect, const std::vector<Tab>& tabs, std::size_t active, std::vector<Action>& actions) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    fill_rect(list, rect, kChromeBlue);

    std::vector<TabInfo> infos;
    std::vector<float> desired;
    for (const Tab& tab : tabs) {
        TabInfo info{tab_title(tab), ahead_behind_text(tab)};
        if (info.badge) info.badge_width = text_width(*info.badge, badge_font) + kBadgePadding;
        info.desired = desired_tab_width(text_width(info.title, title_font), info.badge_width);
        desired.push_back(info.desired);
        infos.push_back(std::move(info));
    }
    const std::vector<float> widths = tab_widths(desired, rect.width());
    const float cy = rect.center().y;

    ImGui::PushID("tab-strip");
    float x = rect.min.x + kFirstTabLeft;
    for (std::size_t j = 0; j < infos.size(); ++j) {
        const TabInfo& info = infos[j];
        const float w = widths[j];
        const bool is_active = j == active;
        // The active tab reaches the band's bottom, while the others stop 1 short of it.
        const Rect tab_rect{{x, rect.min.y}, {x + w - kTabGap, is_active ? rect.max.y : rect.max.y - 1}};
        ImGui::PushID(static_cast<int>(j));
        // Read before painting because the fill depends on the hover; the clicks are acted on
        // after the tab is drawn.
        const Hit hit = interact(tab_rect, id_of("tab"), true, true);
        probe_rect((is_active ? "active-tab/" : "tab/") + info.title, im(tab_rect.min), im(tab_rect.max));
        // The popup's ID includes the tab's pushed position, so BeginPopup further down must stay
        // inside the same PushID for the menu to belong to this tab.
        if (hit.hovered && ImGui::IsMouseReleased(ImGuiMouseButton_Right)) ImGui::OpenPopup("tab-menu");

        paint::Shape::Rectangle shape;
        shape.rect = tab_rect;
        shape.corner_radii = kTabCorners;
        shape.fill = is_active ? kPanelBackground : hit.hovered ? kTabHovered : kTabInactive;
        shape.stroke = {1.0f, kTabOutline};
        shape.stroke_placement = paint::StrokePlacement::Inside;
        shell::add_shape(list, paint::Shape{shape});
        // Paints over the bottom edge of the outline, so the active tab runs into the panel
        // colour. It must follow the shape, and its ends stay 1 inside to spare the side outlines.
        if (is_active) line(list, {x + 1, rect.max.y - 0.5f}, {tab_rect.max.x - 1, rect.max.y - 0.5f}, 1, kPanelBackground);

        const float tab_width = w - kTabGap;
        const float reserve = is_active ? kActiveTitleRoom : kTitleRoom;
        paint_text(list, x + kTitleInset, cy, tab_width - reserve - info.badge_width, info.title, title_font, kText);
        if (info.badge) {
            const float right = tab_rect.max.x - (is_active ? kActiveBadgeRight : kBadgeRight);
            // For an inactive tab at 100 with a width of 150, the tab ends at 248 and the badge at
            // 243. A badge width of 30 puts its left edge at 243 - 30 + 3 = 216.
            const Rect badge{{right - info.badge_width + kBadgeLeftCut, rect.min.y + kBadgeInsetY},
                             {right, rect.max.y - kBadgeInsetY}};
            fill_rect(list, badge, kTabBadge, paint::Shape::CornerRadii::same(1));
            paint_centered_text(list, badge.center().x, badge.center().y, *info.badge, badge_font, Srgba8::white());
        }
        if (is_active) {
            const paint::Point2 c{tab_rect.max.x - kCloseInset, cy};
            const Rect close = Rect::from_center_size(c, {kCloseSide, kCloseSide});
            if (show_hover_button(close, "tab-close", "Fechar aba (Ctrl+W)").clicked)
                actions.push_back(Action::CloseTabAt{j});
            const float d = kCrossHalf;
            line(list, {c.x - d, c.y - d}, {c.x + d, c.y + d}, kCrossStroke, kText);
            line(list, {c.x - d, c.y + d}, {c.x + d, c.y - d}, kCrossStroke, kText);
        }
        // The middle button closes any tab, active or not. A plain click on the active tab does
        // nothing here, so pressing its close button cannot also append a selection.
        if (hit.middle_clicked) {
            actions.push_back(Action::CloseTabAt{j});
        } else if (hit.clicked && !is_active) {
            actions.push_back(Action::SelectTab{j});
        }
        if (ImGui::BeginPopup("tab-menu")) {
            show_tab_context_menu(j, actions);
            ImGui::EndPopup();
        }
        ImGui::PopID();
        // Advances by the full width, including the gap that was taken from the tab's right end.
        x += w;
    }

    const Rect plus{{x + kButtonGap, rect.min.y + kButtonInsetTop},
                    {x + (kButtonGap + kPlusWidth), rect.min.y + (kTabStripHeight - kButtonInsetBottom)}};
    const Hit plus_hit = interact(plus, id_of("tab-plus"));
    if (plus_hit.hovered) {
        fill_rect(list, plus, kChromeButtonHover, paint::Shape::CornerRadii::same(kHoverCornerRadius));
        show_tooltip("Nova aba");
    }
    paint_icon(list, IconKind::Plus, plus.center().x, plus.center().y, kPlusIconSize, Srgba8::white());
    if (plus_hit.clicked) actions.push_back(Action::NewTab{NewTabSection::Local});

    const Rect tab_list{{plus.max.x + kButtonGap, plus.min.y}, {plus.max.x + (kButtonGap + kTabListWidth), plus.max.y}};
    // The list button gets a child window of its own, so the content region it measures is exactly
    // this area.
    ImGui::SetCursorScreenPos(im(tab_list.min));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    if (ImGui::BeginChild("tab-list", {tab_list.width(), tab_list.height()}, false,
                          ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar |
                              ImGuiWindowFlags_NoScrollWithMouse)) {
        // Popped as soon as the child has begun, in both branches, so that the stack balances and
        // the popup opened inside does not inherit the zero padding.
        ImGui::PopStyleVar();
        show_tab_list_button(infos, active, actions);
    } else {
        ImGui::PopStyleVar();
    }
    // ImGui requires EndChild whatever BeginChild returned, unlike EndPopup.
    ImGui::EndChild();

    const Rect bookmarks{{rect.max.x - kBookmarksRightCut, plus.min.y}, {rect.max.x - kBookmarksRightMargin, plus.max.y}};
    const WidgetResponse b = show_hover_button(bookmarks, "bookmarks-toggle", "Favoritos (Ctrl+B)");
    // Filled before the bars are drawn, otherwise the hover shade would cover them.
    if (b.hovered) fill_rect(list, bookmarks, kChromeButtonHover, paint::Shape::CornerRadii::same(kHoverCornerRadius));
    const paint::Point2 bc = bookmarks.center();
    for (const float dy : {-kBarsGap, 0.0f, kBarsGap})
        line(list, {bc.x - kBarsHalf, bc.y + dy}, {bc.x + kBarsHalf, bc.y + dy}, kBarsStroke, Srgba8::white());
    if (b.clicked) actions.push_back(Action::ToggleBookmarks{});
    ImGui::PopID();
}

}  // namespace quorvane::ui
