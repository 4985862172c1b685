/*
 * Lays out the repository buttons, shows their counts and turns a click into an Action. The tab is
 * read once per frame into counts, which settle the badges and whether the buttons respond. The
 * left group is then placed from fixed positions that drift right as labels need more room, and
 * the right group is placed after it, since it must respect that drift. A click passes from the
 * button painter to the command lookup, which yields a ready Action or a dialog to open, and the
 * result is appended for the caller.
 */
#include "ui/chrome/toolbar.h"
#include "ui/kit/check_box.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "model/action.h"
#include "model/config.h"
#include "model/dialog_constructors.h"
#include "model/repo_tab.h"
#include "ui/kit/paint_util.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"
#include "ui/kit/probe.h"
#include "ui/kit/glyphs.h"

namespace quorvane::ui {

using namespace chrome_detail;
using paint::Rect;
using paint::Srgba8;

namespace {

// Used both to measure labels and to paint them, so the widths computed for the layout match the
// text drawn.
const paint::FontSpec body = text_style_font(TextStyle::Body);

// The right group keeps this far from the band's right end, and starts no further left than the
// minimum.
constexpr float kRightGroupRoom = 283.0f;
constexpr float kMinRightGroupLeft = 625.0f;
// A button, from the band's top: its area, the icon's centre and the label's.
constexpr float kButtonTop = 2.0f;
constexpr float kButtonBottom = 56.0f;
constexpr float kIconMiddle = 22.0f;
constexpr float kIconSize = 20.0f;
constexpr float kLabelMiddle = 45.0f;
// The count pill at the icon's upper right.
constexpr float kPillPadding = 8.0f;  // both sides together
// Keeps the pill of a narrow single digit from becoming a sliver.
constexpr float kMinPillWidth = 15.0f;
constexpr float kPillLeft = 7.0f;  // from the icon's centre
// From the band's top, like the icon's centre. The icon spans 12 to 32 and the pill 6 to 18, and
// since it starts 7 right of the centre it overlaps the icon's last 3 points.
constexpr float kPillTop = 6.0f;
constexpr float kPillBottom = 18.0f;
constexpr std::uint8_t kPillRadius = 5;
// The separators between the groups.
constexpr float kSeparatorTop = 3.0f;
constexpr float kSeparatorBottom = 55.0f;

// Ties a button in the layout tables to its Action. A new value needs a case in command_action,
// otherwise its button would do nothing when clicked.
enum class Command {
    Commit, Pull, Push, Fetch, Branch, Merge, Stash, Discard, Tag, GitFlow, Web, Terminal, Folder, Settings
};

// The Action of a button, or none when it needs a tab that is not there.
std::optional<Action> command_action(Command command, const RepoTab* tab) {
    // These four need no data from the tab, so they are answered before the null check. The other
    // commands fall through to the second switch.
    switch (command) {
        case Command::Commit: return Action{Action::ShowView{ViewMode::Status}};
        case Command::Web: return Action{Action::OpenOnWeb{std::nullopt}};
        case Command::Terminal: return Action{Action::OpenRepoTerminal{}};
        case Command::Folder: return Action{Action::ShowRepoFolder{}};
        default: break;
    }
    // From here on the tab is dereferenced to build dialogs.
    if (!tab) return std::nullopt;
    switch (command) {
        case Command::Pull: return open_dialog_action(new_pull_dialog(*tab, std::nullopt));
        case Command::Push: return open_dialog_action(new_push_dialog(*tab, std::nullopt));
        case Command::Fetch: return open_dialog_action(new_fetch_dialog(*tab));
        case Command::Branch: return open_dialog_action(new_branch_dialog(*tab, std::nullopt));
        // Merge and Stash start from fixed values written here, while the other dialogs are built
        // from the tab.
        case Command::Merge: return open_dialog_action(Dialog{Dialog::Merge{"", true, false, false}});
        case Command::Stash: return open_dialog_action(Dialog{Dialog::Stash{"", false, false}});
        case Command::Discard: return open_dialog_action(new_discard_dialog(*tab));
        case Command::Tag: return open_dialog_action(new_tag_dialog(*tab, std::nullopt));
        case Command::GitFlow: return open_dialog_action(new_git_flow_dialog(*tab));
        case Command::Settings: return open_dialog_action(new_repository_settings_dialog(*tab));
        default: return std::nullopt;
    }
}

}  // namespace

ToolbarCounts toolbar_counts(const RepoTab* tab) {
    ToolbarCounts counts;
    if (!tab || !tab->snapshot) return counts;
    // A loaded snapshot is enough to enable the buttons, even if the counts stay 0.
    counts.enabled = true;
    const RepoSnapshot& snapshot = *tab->snapshot;
    counts.changed = static_cast<std::uint32_t>(snapshot.status.size());
    // Without a head branch, or when it is not among the local branches, behind and ahead stay 0
    // and their pills are not drawn.
    if (const auto& head = snapshot.refs.head_branch) {
        for (const LocalBranch& b : snapshot.refs.local_branches) {
            if (b.name == *head) {
                counts.behind = b.behind;
                counts.ahead = b.ahead;
                break;
            }
        }
    }
    return counts;
}

// A width of 1000 gives 717, and one of 800 gives 517, which is raised to 625. The group's base
// widths add up to 4 × 55 + 59 = 279, so 4 stay free at the right end.
float toolbar_right_group_offset(float width) { return std::max(width - kRightGroupRoom, kMinRightGroupLeft); }

float toolbar_label_width(std::string_view label) {
    // Rounded up before the gap is added: a label of 58.3 needs 59 + 8 = 67.
    return std::ceil(text_width(label, body)) + kToolbarLabelGap;
}

bool show_toolbar_button(float x, float y, float width, IconKind icon, std::string_view label, std::uint32_t badge,
                         bool enabled, std::string_view tooltip) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const Rect rect{{x, y + kButtonTop}, {x + width, y + kButtonBottom}};
    // The ID comes from the label, so two buttons in the same ID scope must not share one.
    const ImGuiID id = id_of(std::string("tool") + std::string(label));
    probe_rect(std::string("toolbar/") + std::string(label), im(rect.min), im(rect.max));
    Hit hit;
    if (enabled) {
        hit = interact(rect, id);
    } else {
        // A disabled button skips interact and tests the hover by hand, so its tooltip still
        // appears. The area is cut to the visible clip, and the window test keeps it quiet while
        // another window lies over it.
        const Rect r = intersect(rect, clip_of(list));
        if (r.is_positive()) hit.hovered = ImGui::IsMouseHoveringRect(im(r.min), im(r.max)) && ImGui::IsWindowHovered();
    }
    // The shade goes down first so that the icon and label stay on top of it.
    if (enabled && hit.hovered)
        fill_rect(list, rect, hit.held ? kPressedFill : kHoverFill,
                  paint::Shape::CornerRadii::same(kHoverCornerRadius));
    const float cx = x + width / 2;
    paint_icon(list, icon, cx, y + kIconMiddle, kIconSize, enabled ? kToolbarIcon : kToolbarIconDisabled);
    const Rect text = paint_centered_text(list, cx, y + kLabelMiddle, label, body, enabled ? kText : kTextDisabled);
    probe_rect(std::string("toolbar-label/") + std::string(label), im(text.min), im(text.max));
    if (badge != 0) {
        const std::string text = std::to_string(badge);
        // A count 6 wide would give 14 and is raised to 15; one 12.5 wide gives 20.5. The pill
        // grows to the right from a fixed left edge.
        const float w = std::max(text_width(text, bold_font(kCountTextSize)) + kPillPadding, kMinPillWidth);
        const Rect pill{{cx + kPillLeft, y + kPillTop}, {cx + kPillLeft + w, y + kPillBottom}};
        fill_rect(list, pill, kChromeBlue, paint::Shape::CornerRadii::same(kPillRadius));
        paint_centered_text(list, pill.center().x, pill.center().y, text, bold_font(kCountTextSize), Srgba8::white());
    }
    if (hit.hovered) {
        show_tooltip(tooltip);
    }
    return enabled && hit.clicked;
}

void show_toolbar(const Rect& rect, const RepoTab* tab, std::vector<Action>& actions) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    fill_rect(list, rect, kPanelBackground);
    // Half a point above the band's end, so that a line of 1 point falls inside the band.
    paint_hline(list, rect.min.x, rect.max.x, rect.max.y - 0.5f, kRule);
    const ToolbarCounts counts = toolbar_counts(tab);
    const float x0 = rect.min.x, y = rect.min.y;

    struct Button {
        float width;
        Command command;
        IconKind icon;
        const char* label;
        std::uint32_t badge;
        const char* tooltip;
    };
    // One path for both groups. The optional is checked because command_action may return none, in
    // which case the click appends nothing.
    const auto press = [&](float x, const Button& b) {
        if (show_toolbar_button(x, y, b.width, b.icon, b.label, b.badge, counts.enabled, b.tooltip))
            if (auto action = command_action(b.command, tab)) actions.push_back(std::move(*action));
    };
    const auto separator = [&](float x) { paint_vline(list, x0 + x, y + kSeparatorTop, y + kSeparatorBottom, kRule); };

    // The position is counted from the band's left edge, before any shift.
    struct Placed {
        float x;
        Button button;
    };
    // Must stay sorted by position, because the loops below walk it once, forwards, alongside the
    // separators.
    const Placed left[] = {
        {1, {55, Command::Commit, IconKind::Commit, "Commit", counts.changed, "Ver mudanças e fazer commit (Ctrl+1)"}},
        {81, {55, Command::Pull, IconKind::Pull, "Puxar", counts.behind, "Trazer e juntar as mudanças do servidor"}},
        {136, {55, Command::Push, IconKind::Push, "Enviar", counts.ahead, "Enviar seus commits ao servidor"}},
        {191, {55, Command::Fetch, IconKind::Fetch, "Buscar", 0, "Ver o que há de novo no servidor, sem juntar"}},
        {271, {55, Command::Branch, IconKind::Branch, "Ramo", 0, "Criar ou apagar ramos"}},
        {326, {63, Command::Merge, IconKind::Merge, "Mesclar", 0, "Juntar outro ramo ao atual"}},
        {414, {59, Command::Stash, IconKind::Stash, "Guardar", 0, "Guardar mudanças para depois"}},
        {497, {59, Command::Discard, IconKind::Discard, "Descartar", 0, "Jogar fora mudanças"}},
        {556, {55, Command::Tag, IconKind::Tag, "Etiqueta", 0, "Criar ou remover etiquetas"}},
    };
    // A label wider than its button widens it and moves what follows: labels never touch.
    const auto width_of = [](const Button& b) { return std::max(b.width, toolbar_label_width(b.label)); };
    // The extra room that labels have needed so far. If "Commit" needs 61 instead of 55, the shift
    // becomes 6, the first separator moves from 68 to 74 and the next button from 81 to 87.
    float shift = 0;
    // Shared by both loops, so the second one continues where the last separator stopped.
    std::size_t next = 0;
    // The separators between the left groups, before the buttons placed right of them.
    constexpr float separators[] = {68.0f, 258.0f, 401.0f, 484.0f};
    // Each separator first lets out the buttons that lie left of it: one before 68, three before
    // 258, two before 401 and one before 484.
    for (const float x : separators) {
        for (; next < std::size(left) && left[next].x < x; ++next) {
            press(x0 + left[next].x + shift, left[next].button);
            shift += width_of(left[next].button) - left[next].button.width;
        }
        separator(x + shift);
    }
    // The two buttons right of the last separator.
    for (; next < std::size(left); ++next) {
        press(x0 + left[next].x + shift, left[next].button);
        shift += width_of(left[next].button) - left[next].button.width;
    }

    const Button right[] = {
        {55, Command::GitFlow, IconKind::GitFlow, "Git Flow", 0, "Fluxo de features, releases e hotfixes"},
        {55, Command::Web, IconKind::Globe, "Remoto", 0, "Abrir o repositório no site do servidor"},
        {55, Command::Terminal, IconKind::Terminal, "Terminal", 0, "Abrir um terminal nesta pasta"},
        {55, Command::Folder, IconKind::Folder, "Arquivos", 0, "Abrir a pasta do repositório"},
        {59, Command::Settings, IconKind::Gear, "Ajustes", 0, "Ajustes do repositório"},
    };
    float extra = 0;
    for (const Button& b : right) extra += width_of(b) - b.width;
    // Extra width on the right is taken from the left side, so the group's right end holds while
    // there is room. With an extra of 10 and a shift of 6, a band of 1000 starts the group at 707;
    // one of 800 would give 615 and starts it at 631 instead, clear of the left group.
    float x = x0 + std::max(toolbar_right_group_offset(rect.width()) - extra, kMinRightGroupLeft + shift);
    for (const Button& b : right) {
        // The table is constant, so a copy carries the measured width. The right buttons then
        // follow one another without gaps.
        Button widened = b;
        widened.width = width_of(b);
        press(x, widened);
        x += widened.width;
    }
}

}  // namespace quorvane::ui
