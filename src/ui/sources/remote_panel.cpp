/*
 * Lays out and draws one frame of the remote repositories panel with ImGui, turning input into
 * changes of the panel state and entries in the caller's action list. The listing cache is only
 * read here: a missing listing or owner list becomes a load action, and the answer is picked up
 * from the cache in a later frame. Within a frame the order matters: the owner choice runs first
 * because it can change the listing key, then the cache is looked up with that key, then the
 * refresh button and the rows are drawn. The rows and their menus only note a repository in
 * pending_clone, and the end of show_remote_panel checks its address before returning it.
 */
#include "ui/sources/remote_panel.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/check_box.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/text.h"
#include "model/dialog_constructors.h"
#include "shell/bridge.h"
#include "ui/kit/icons.h"
#include "ui/kit/marks.h"
#include "ui/kit/paint_util.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"
#include "ui/kit/probe.h"
#include "ui/kit/shapes.h"
#include "ui/sources/metrics.h"

namespace quorvane::ui {

namespace {

using chrome_detail::fill_rect;
using chrome_detail::Hit;
using chrome_detail::id_of;
using chrome_detail::interact;
using chrome_detail::line;

constexpr paint::Srgba8 kSelectedAccount = rgb(0xcbe8f6);
constexpr paint::Srgba8 kTitle = rgb(0x2d2d2d);
constexpr paint::Srgba8 kLink = rgb(0x2684ff);
constexpr paint::Srgba8 kRepoSquare = rgb(0x8a9bb5);
constexpr paint::Srgba8 kAddSquare = rgb(0xe5e5e5);

// Text sizes.
constexpr float kTitleTextSize = 42.f;
constexpr float kAccountNameTextSize = 15.f;
constexpr float kRepoNameTextSize = 13.f;
constexpr float kFullNameTextSize = 12.f;
constexpr float kEditAccountsTextSize = 16.f;

// The columns: the accounts at the left, the repositories beside them. Both take a share of the
// panel's width less its margins, each at least a minimum.
constexpr float kColumnMargins = 84.f;
constexpr float kMinColumnsWidth = 500.f;
constexpr float kAccountsShare = 0.3f;
constexpr float kMinAccountsWidth = 230.f;
constexpr float kAccountsLeft = 42.f;
constexpr float kColumnGap = 21.f;
constexpr float kReposShare = 0.5f;
constexpr float kReposShareCut = 20.f;
constexpr float kMinReposWidth = 300.f;

// The title.
constexpr float kTitleLeft = 56.f;
constexpr float kTitleMiddle = 70.f;
constexpr float kTitleWidthCut = 70.f;

// The accounts column, from the panel's top.
constexpr float kAccountListTop = 112.f;
constexpr float kAccountListBottomMargin = 100.f;  // kept free below the list ...
// Equals the list's top plus one row, 112 + 54, so even a short panel keeps room for one account.
constexpr float kAccountListMinBottom = 166.f;     // ... unless the panel is short
constexpr float kAccountRowHeight = 54.f;
constexpr paint::Rect kIdenticon{{14.f, 10.f}, {46.f, 42.f}};  // within a row
constexpr float kAccountTextLeft = 56.f;
// The text starts 56 into the row and is 62 narrower than it, which leaves 6 free at the right.
constexpr float kAccountTextWidthCut = 62.f;
constexpr float kAccountNameMiddle = 18.f;
constexpr float kAccountServiceMiddle = 37.f;
constexpr float kAddRowGap = 28.f;  // between the list and the add-account row
constexpr float kAddRowInset = 8.f;  // within both sides of the column
constexpr float kAddSquareSide = 32.f;
constexpr float kAddIconSize = 14.f;
// The row's inset of 8, the square's side of 32 and a gap of 10. A change to either of the first
// two has to be carried over here by hand.
constexpr float kAddLabelLeft = 50.f;  // from the column's left edge
constexpr float kAddLabelWidthCut = 60.f;
constexpr float kEditLinkGap = 20.f;
constexpr float kEditLinkLeft = 13.f;  // from the column's left edge
constexpr float kEditLinkWidth = 140.f;
constexpr float kEditLinkHeight = 24.f;
constexpr float kAccountMenuWidth = 160.f;

// The repositories column, from the panel's top.
constexpr float kSearchTop = 110.f;
constexpr float kRepoSearchGlassRoom = 30.f;
constexpr float kInvitationMiddle = 170.f;
constexpr float kOrgSwitchTop = 147.f;
constexpr float kOrgSwitchBottom = 167.f;
// The refresh button takes 86 of these 120, so 34 stay free between the two.
constexpr float kOrgSwitchWidthCut = 120.f;  // leaves room for the refresh button
constexpr float kOrgFilterTop = 171.f;
constexpr float kOrgFilterBottom = 194.f;
constexpr float kOrgFilterWidthCut = 2.f;
// The filter ends at 194, so the list starts 8 below it. Without the filter the list moves up to
// 173, just under the refresh button's bottom at 168.
constexpr float kListTopWithFilter = 202.f;
constexpr float kListTop = 173.f;
constexpr float kRefreshWidth = 86.f;
constexpr float kRefreshTop = 146.f;
constexpr float kRefreshBottom = 168.f;
constexpr float kRefreshIconInset = 12.f;
constexpr float kRefreshLabelInset = 24.f;
constexpr float kRefreshLabelWidth = 66.f;
constexpr float kListBottomMargin = 12.f;
// Holds the gap of 4 above the button, its height of 28 and 14 free below it.
constexpr float kListBottomMarginWithMore = 46.f;  // the "Carregar mais" button below
constexpr float kEmptyNoteHeight = 20.f;
constexpr float kSpinnerDrop = 60.f;  // below the list's top
constexpr float kSpinnerSize = 32.f;
constexpr float kMoreButtonGap = 4.f;
constexpr float kMoreButtonHeight = 28.f;

// A repository's row.
constexpr float kRepoRowHeight = 40.f;
constexpr float kRepoSquareLeft = 4.f;
constexpr float kRepoSquareSide = 24.f;
constexpr float kRepoSquareRadius = 3.f;
constexpr float kRepoIconSize = 14.f;
constexpr float kRepoTextLeft = 36.f;
constexpr float kRepoNameMiddle = 12.f;
constexpr float kRepoNameWidthCut = 60.f;  // leaves room for the clone link
constexpr float kRepoSecondLineMiddle = 29.f;
constexpr float kBranchIconLeft = 42.f;
constexpr float kBranchIconSize = 11.f;
constexpr float kFullNameLeft = 51.f;
constexpr float kFullNameWidthCut = 140.f;
constexpr float kPrivateGap = 8.f;
constexpr float kPrivateWidth = 60.f;
constexpr float kCloneLinkWidth = 44.f;
constexpr float kCloneLinkRightMargin = 6.f;
// The link's middle, (20 + 38) / 2 = 29, is the second text line's middle, so "Clonar" stands
// level with the full name. Move them together.
constexpr float kCloneLinkTop = 20.f;
constexpr float kCloneLinkBottom = 38.f;
constexpr float kRepoMenuWidth = 200.f;

// The refresh icon: two arcs of radius 5 with arrow heads, or a cross while loading.
constexpr float kRefreshStroke = 1.7f;
constexpr float kRefreshCross = 4.f;
constexpr float kRefreshRadius = 5.f;
constexpr float kArrowBack = 3.2f;
constexpr float kArrowSide = 2.8f;

// The panel's columns, placed in its rectangle.
struct PanelLayout {
    paint::Rect area;
    // The left edges are absolute, with the area's own left edge already added, so they can be
    // used for drawing as they are.
    float accounts_left = 0;
    float accounts_width = 0;
    float repos_left = 0;
    float repos_width = 0;
};

// The minimums win over fitting the panel. For a width of 1000 the columns share 916: the accounts
// get 274.8, the repositories 458 - 20 = 438 and start at 42 + 274.8 + 21 = 337.8 from the left.
// For a width of 500 both fall back to their minimums, 230 and 300, and the repositories column
// ends at 593, beyond the panel's right edge.
PanelLayout panel_layout(const paint::Rect& area) {
    const float columns = std::max(area.width() - kColumnMargins, kMinColumnsWidth);
    PanelLayout l;
    l.area = area;
    l.accounts_left = area.min.x + kAccountsLeft;
    l.accounts_width = std::max(kAccountsShare * columns, kMinAccountsWidth);
    l.repos_left = area.min.x + kAccountsLeft + l.accounts_width + kColumnGap;
    l.repos_width = std::max(kReposShare * columns - kReposShareCut, kMinReposWidth);
    return l;
}

// Starts a child area at an absolute rectangle of the panel.
bool begin_area(const char* id, const paint::Rect& rect, ImGuiWindowFlags flags = 0) {
    ImGui::SetCursorScreenPos({rect.min.x, rect.min.y});
    // ImGui reads a child size of zero as "the rest of the window" and a negative one as a
    // distance from the far edge. Holding both sides at 1 or more keeps a rectangle that came out
    // empty or inverted in a low panel from turning into a large area. EndChild is due whatever
    // this returns.
    return ImGui::BeginChild(id, {std::max(rect.width(), 1.f), std::max(rect.height(), 1.f)}, false,
                             flags | ImGuiWindowFlags_NoBackground);
}

// The whole rectangle reacts to the pointer, not just the letters, and the link colour shows only
// under the pointer. The id source has to differ between links that are drawn in the same frame.
Hit draw_link_text(const paint::Rect& rect, std::string_view id_source, std::string_view text, float size) {
    const Hit hit = interact(rect, id_of(id_source));
    paint_text(ImGui::GetWindowDrawList(), rect.min.x, rect.center().y, rect.width(), text, body_font(size),
               hit.hovered ? kLink : kText);
    return hit;
}

void paint_refresh_icon(ImDrawList* list, paint::Point2 c, bool loading) {
    if (loading) {
        const float d = kRefreshCross;
        line(list, {c.x - d, c.y - d}, {c.x + d, c.y + d}, kRefreshStroke, kText);
        line(list, {c.x - d, c.y + d}, {c.x + d, c.y - d}, kRefreshStroke, kText);
        return;
    }
    // Angles in radians; y grows downwards, so a growing angle runs clockwise on the screen. Each
    // arc spans 2.4 and the gaps between them, about 0.75, leave room for the arrow heads.
    for (const auto& [from, to] : {std::pair{0.35f, 2.75f}, std::pair{3.5f, 5.9f}}) {
        paint::Point2 previous{};
        for (int i = 0; i <= 10; ++i) {
            const float t = from + (to - from) * static_cast<float>(i) / 10.f;
            const paint::Point2 p{c.x + kRefreshRadius * std::cos(t), c.y + kRefreshRadius * std::sin(t)};
            // Ten straight pieces of 0.24 radians make up an arc. The first round only sets the
            // starting point, since there is no earlier point to join it to.
            if (i > 0) line(list, previous, p, kRefreshStroke, kText);
            previous = p;
        }
        const float t = to;
        paint::Shape::Path head;
        // After the loop, previous is the arc's end. The tip lies 3.2 further along the direction
        // of travel, (-sin t, cos t), and the base crosses the arc at right angles, from radius 5
        // + 2.8 = 7.8 to 5 - 2.8 = 2.2.
        head.points = {{previous.x - kArrowBack * std::sin(t), previous.y + kArrowBack * std::cos(t)},
                       {previous.x + kArrowSide * std::cos(t), previous.y + kArrowSide * std::sin(t)},
                       {previous.x - kArrowSide * std::cos(t), previous.y - kArrowSide * std::sin(t)}};
        head.closed = true;
        head.fill = kText;
        shell::add_shape(list, paint::Shape{head});
    }
}

// The menus' entries; their style ends with the function, before the caller's EndPopup.
void show_account_menu(const Account& account, std::vector<Action>& actions) {
    const auto style = apply_menu_style(kAccountMenuWidth);
    if (ImGui::Button("Editar conta…")) {
        actions.push_back(open_dialog_action(new_account_editor_dialog(account)));
        ImGui::CloseCurrentPopup();
    }
}

// Cloning goes through pending_clone and not through an action, because the chosen address has to
// be checked at the end of the frame and handed back to the panel's caller. The other entries act
// at once through the action list.
void show_repo_menu(const RemoteRepo& repo, const Account& account, std::optional<RemoteRepo>& pending_clone,
                    std::vector<Action>& actions) {
    const auto style = apply_menu_style(kRepoMenuWidth);
    if (ImGui::Button("Clonar…")) {
        pending_clone = repo;
        ImGui::CloseCurrentPopup();
    }
    ImGui::BeginDisabled(repo.web_url.rfind("https://", 0) != 0);
    if (ImGui::Button("Abrir no navegador")) {
        actions.push_back(Action::OpenUrl{repo.web_url});
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndDisabled();
    if (ImGui::Button("Copiar endereço para clonar")) {
        actions.push_back(Action::CopyText{clone_url_for(repo, account)});
        ImGui::CloseCurrentPopup();
    }
    if (ImGui::Button("Copiar endereço do projeto")) {
        actions.push_back(Action::CopyText{repo.web_url});
        ImGui::CloseCurrentPopup();
    }
}

// One account's row of the accounts list, at the cursor.
void show_account_row(const Account& account, float width, bool is_selected, RemotePanelState& state,
                      std::vector<Action>& actions) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const paint::Rect row{{at.x, at.y}, {at.x + width, at.y + kAccountRowHeight}};
    // The dummy makes the list advance by a full row; what is painted straight into the draw list
    // takes no room in ImGui's layout.
    ImGui::Dummy({width, kAccountRowHeight});
    const Hit hit = interact(row, ImGui::GetID("account-row"));
    if (hit.visible && probing()) probe_item("remote/account/" + account.username);
    if (is_selected)
        fill_rect(list, row, kSelectedAccount);
    else if (hit.hovered)
        fill_rect(list, row, kHoverFill);
    ShapeList icon;
    // The picture is made from the user name alone, so the service line below the name is what
    // tells apart accounts with the same name on two services.
    paint_identicon(icon, kIdenticon.translated(row.min.to_vec()), account.username);
    add_shapes(list, icon);
    const float text_x = row.min.x + kAccountTextLeft;
    const float text_width = width - kAccountTextWidthCut;
    paint_text(list, text_x, row.min.y + kAccountNameMiddle, text_width, account.username,
               bold_font(kAccountNameTextSize), kText);
    paint_text(list, text_x, row.min.y + kAccountServiceMiddle, text_width, service_display_name(account.service),
               body_font(kPageTextSize), kText);
    // This takes effect from the next frame for the row's highlight and the listing, since the
    // panel settled on its account before drawing this column.
    if (hit.clicked) select_panel_account(state, format_account_key(account));
    // The popup belongs to the last item submitted, so no other item may come between the row and
    // this call.
    if (ImGui::BeginPopupContextItem("account-menu")) {
        show_account_menu(account, actions);
        ImGui::EndPopup();
    }
}

// The add-account row and the link to the accounts manager below it, from top; x is the panel's
// left edge.
void show_account_links(float x, float width, float top, std::vector<Action>& actions) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    // x is the panel's edge and not the column's, hence kAccountsLeft in each position. With x = 0
    // and a width of 230 the column runs from 42 to 272 and this row from 50 to 264.
    const paint::Rect add{{x + (kAccountsLeft + kAddRowInset), top},
                          {x + (kAccountsLeft - kAddRowInset) + width, top + kAddSquareSide}};
    const Hit add_hit = interact(add, id_of("add-account"));
    if (add_hit.hovered) fill_rect(list, add, kHoverFill);
    const paint::Rect square{add.min, {add.min.x + kAddSquareSide, add.min.y + kAddSquareSide}};
    fill_rect(list, square, kAddSquare);
    stroke_rect(list, square, 1.f, kFrameOutline);
    paint_icon(list, IconKind::Plus, square.center().x, square.center().y, kAddIconSize, kText);
    paint_text(list, x + (kAccountsLeft + kAddLabelLeft), add.center().y, width - kAddLabelWidthCut, "Adicionar uma conta…",
               body_font(kBodyTextSize), kText);
    // Opens the same dialog as the row's "Editar conta…", but without an account to start from.
    if (add_hit.clicked) actions.push_back(open_dialog_action(new_account_editor_dialog(std::nullopt)));

    const paint::Rect edit{{x + (kAccountsLeft + kEditLinkLeft), add.max.y + kEditLinkGap},
                           {x + (kAccountsLeft + kEditLinkLeft + kEditLinkWidth),
                            add.max.y + (kEditLinkGap + kEditLinkHeight)}};
    const Hit edit_hit = draw_link_text(edit, "edit-accounts", "Editar Contas…", kEditAccountsTextSize);
    if (edit_hit.clicked) actions.push_back(open_dialog_action(Dialog{Dialog::Accounts{std::nullopt}}));
}

// The accounts column: the list, then the links.
void show_accounts_column(const PanelLayout& layout, RemotePanelState& state, Config& config,
                          const Account* selected, std::vector<Action>& actions) {
    const float left = layout.accounts_left, width = layout.accounts_width;
    const float y = layout.area.min.y;
    const float list_top = y + kAccountListTop;
    const float list_bottom = std::max(layout.area.max.y - kAccountListBottomMargin, y + kAccountListMinBottom);
    // The list is as high as its rows until they fill the room, then it scrolls. In a panel 600
    // high the room is 500 - 112 = 388: three accounts take 162, while ten would need 540 and get
    // 388.
    const float list_height =
        std::min(list_bottom - list_top, kAccountRowHeight * static_cast<float>(config.accounts.size()));
    if (!config.accounts.empty() && list_height > 0.f) {
        if (begin_area("account-list", {{left, list_top}, {left + width, list_top + list_height}})) {
            // Without spacing the rows add up to exactly the height computed above; any gap
            // between them would make even a short list scroll.
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0.f, 0.f});
            for (std::size_t i = 0; i < config.accounts.size(); ++i) {
                const Account& account = config.accounts[i];
                // The same item names are used in each row, so the index keeps their ids and menus
                // apart.
                ImGui::PushID(static_cast<int>(i));
                show_account_row(account, width, selected && account == *selected, state, actions);
                ImGui::PopID();
            }
            ImGui::PopStyleVar();
        }
        ImGui::EndChild();
    }
    // The links follow the list's end, so three accounts put them at 112 + 162 + 28 = 302. Without
    // accounts they take the list's own place.
    const float add_top = config.accounts.empty() ? list_top : list_top + list_height + kAddRowGap;
    show_account_links(layout.area.min.x, width, add_top, actions);
}

// The search field at its fixed place, with the magnifier at its right end.
void show_repo_search(const PanelLayout& layout, RemotePanelState& state) {
    ImGui::SetCursorScreenPos({layout.repos_left, layout.area.min.y + kSearchTop});
    SearchFieldLook look;
    look.font = body_font(kFieldTextSize);
    look.padding = kFieldPadding;
    look.glass_room = kRepoSearchGlassRoom;
    look.glass = SearchGlass::Ring;
    show_search_field(state.repo_search, "Pesquisar", layout.repos_width, look);
}

// The switch for the organisations' repositories and the owner filter below it; returns whether
// the filter shows.
bool show_owner_choice(const PanelLayout& layout, const Account& account, RemotePanelState& state, Config& config,
                       const RemoteListingCache& cache, std::vector<Action>& actions) {
    const float xr = layout.repos_left, p = layout.repos_width, y = layout.area.min.y;
    // The same test as in panel_listing_key. The two must agree, or the listing would be narrowed
    // by an owner that has no control on the screen.
    const bool show_orgs = account.auth != AuthKind::Public;
    if (show_orgs) {
        if (begin_area("show-orgs", {{xr, y + kOrgSwitchTop}, {xr + p - kOrgSwitchWidthCut, y + kOrgSwitchBottom}},
                       ImGuiWindowFlags_NoScrollbar)) {
            // The box writes straight into the configuration, and the action asks for it to be
            // saved. The owner is dropped because it means nothing without the filter, and
            // switching back on should start from the full list. The code below reads the new
            // value, so the filter comes or goes in this same frame.
            if (check_box("Mostrar repositórios de organizações", &config.show_org_repos)) {
                state.selected_owner.reset();
                actions.push_back(Action::SaveConfig{});
            }
        }
        ImGui::EndChild();
    }
    const bool owner_filter = show_orgs && config.show_org_repos;
    if (!owner_filter) return false;
    std::vector<std::pair<std::string, std::string>> pairs;
    const auto owners = cache.owner_lists.find(format_account_key(account));
    // The cache is not changed here, so the request is repeated in each frame until the cache
    // holds an entry for the account. An entry that is not a successful answer leaves pairs empty
    // and asks for nothing more.
    if (owners == cache.owner_lists.end()) {
        actions.push_back(Action::LoadRepoOwners{account});
    } else if (const auto* answer = std::get_if<OwnersMessage>(&owners->second); answer && answer->ok()) {
        for (const RepoOwner& owner : **answer) pairs.emplace_back(owner.id, owner.name);
    }
    if (begin_area("org-filter", {{xr, y + kOrgFilterTop}, {xr + p, y + kOrgFilterBottom}},
                   ImGuiWindowFlags_NoScrollbar)) {
        OrgFilter filter;
        // The combo's contents work on an id and name pair, so the owner is converted before and
        // converted back after. The way back runs only while the combo is open; an empty filter
        // then stands for "Todas".
        if (state.selected_owner) filter = std::pair{state.selected_owner->id, state.selected_owner->name};
        ImGui::SetNextItemWidth(p - kOrgFilterWidthCut);
        if (ImGui::BeginCombo("##org", state.selected_owner ? shown_by_toolkit(state.selected_owner->name).data()
                                                            : "Todas")) {
            show_org_filter_contents(filter, pairs);
            ImGui::EndCombo();
            if (filter)
                state.selected_owner = RepoOwner{filter->first, filter->second};
            else
                state.selected_owner.reset();
        }
    }
    ImGui::EndChild();
    return true;
}

// Refresh, or cancel while a page loads; returns whether the listings were just cleared.
bool show_refresh_button(const PanelLayout& layout, const ListingKey& key, bool loading,
                         std::vector<Action>& actions) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float right = layout.repos_left + layout.repos_width, y = layout.area.min.y;
    const paint::Rect refresh{{right - kRefreshWidth, y + kRefreshTop}, {right, y + kRefreshBottom}};
    const Hit refresh_hit = interact(refresh, id_of("remote-refresh"));
    if (refresh_hit.hovered) fill_rect(list, refresh, kHoverFill, paint::Shape::CornerRadii::same(kHoverCornerRadius));
    paint_refresh_icon(list, {refresh.min.x + kRefreshIconInset, refresh.center().y}, loading);
    paint_text(list, refresh.min.x + kRefreshLabelInset, refresh.center().y, kRefreshLabelWidth,
               loading ? "Cancelar" : "Atualizar", body_font(kBodyTextSize), kText);
    if (!refresh_hit.clicked) return false;
    if (loading) {
        // Cancelling names this one listing by its full key, while refreshing below passes the
        // account's key alone and so is not limited to the owner now chosen. A cancel returns
        // false because nothing was cleared.
        actions.push_back(Action::CancelRepoListing{key});
        return false;
    }
    actions.push_back(Action::ClearAccountListings{key.account_key});
    return true;
}

// One repository's row of the list, at the cursor.
void show_repo_row(const RemoteRepo& repo, const Account& account, std::optional<RemoteRepo>& pending_clone,
                   std::vector<Action>& actions) {
    ImDrawList* rows = ImGui::GetWindowDrawList();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float row_width = ImGui::GetContentRegionAvail().x;
    const paint::Rect row{{at.x, at.y}, {at.x + row_width, at.y + kRepoRowHeight}};
    ImGui::Dummy({row_width, kRepoRowHeight});
    const Hit hit = interact(row, ImGui::GetID("repo-row"), false, true);
    if (hit.visible && probing()) probe_item("remote/repo/" + repo.full_name);
    if (hit.hovered) fill_rect(rows, row, kHoverFill);
    const float half = kRepoSquareSide / 2.f;
    // Centred in the row: (40 - 24) / 2 leaves 8 above and below.
    const paint::Rect square{{row.min.x + kRepoSquareLeft, row.center().y - half},
                             {row.min.x + (kRepoSquareLeft + kRepoSquareSide), row.center().y + half}};
    fill_rect(rows, square, kRepoSquare, paint::Shape::CornerRadii::same(kRepoSquareRadius));
    paint_icon(rows, IconKind::Folder, square.center().x, square.center().y, kRepoIconSize, rgb(0xffffff));
    const float text_width_max = row_width - kRepoTextLeft;
    paint_text(rows, row.min.x + kRepoTextLeft, row.min.y + kRepoNameMiddle, text_width_max - kRepoNameWidthCut,
               repo.name, body_font(kRepoNameTextSize), kText);
    const float second_line = row.min.y + kRepoSecondLineMiddle;
    paint_icon(rows, IconKind::Branch, row.min.x + kBranchIconLeft, second_line, kBranchIconSize, kSidebarIcon);
    // The returned width places the "Privado" note right after the name. In a row 438 wide the
    // name gets at most 438 - 36 - 140 = 262, so the note starts no later than 59 + 262 = 321 and
    // ends by 381, short of the clone link at 388. Changing one of these widths means checking
    // that sum again.
    const float full_width = paint_text(rows, row.min.x + kFullNameLeft, second_line,
                                        text_width_max - kFullNameWidthCut, repo.full_name,
                                        body_font(kFullNameTextSize), kText);
    if (repo.is_private)
        paint_text(rows, row.min.x + (kFullNameLeft + kPrivateGap) + full_width, second_line, kPrivateWidth, "Privado",
                   body_font(kSmallTextSize), kTextMuted);
    // The row's context menu: the row is still the last item here.
    if (ImGui::BeginPopupContextItem("repo-menu")) {
        show_repo_menu(repo, account, pending_clone, actions);
        ImGui::EndPopup();
    }
    // The link is added after the row, so it takes the pointer from the row.
    const Hit clone = draw_link_text({{row.max.x - (kCloneLinkRightMargin + kCloneLinkWidth), row.min.y + kCloneLinkTop},
                                      {row.max.x - kCloneLinkRightMargin, row.min.y + kCloneLinkBottom}},
        "clone" + repo.web_url + repo.full_name, "Clonar", kBodyTextSize);
    // The repository is copied, so the choice does not depend on the filtered list. If more than
    // one row sets it in a frame, the last one wins.
    if (clone.clicked || hit.double_clicked) pending_clone = repo;
    if (hit.hovered) {
        std::string tip = repo.full_name;
        if (!repo.description.empty()) tip += "\n" + repo.description;
        show_painted_tooltip(tip);
    }
}

// The listing's error, a note when nothing shows, and the rows.
void show_repo_list(const paint::Rect& rect, float width, const std::vector<RemoteRepo>& shown,
                    const std::optional<std::string>& error, bool loading, const Account& account,
                    std::optional<RemoteRepo>& pending_clone, std::vector<Action>& actions) {
    if (begin_area("remote-repos", rect)) {
        // An error takes the place of the empty note but not of the rows: repositories already in
        // the listing are still drawn below it. An empty listing that is loading gets neither, as
        // the caller paints a spinner there.
        if (error) {
            ImGui::PushStyleColor(ImGuiCol_Text, toolkit_colour(kDanger));
            // Zero wraps the text at the area's right edge, so a long message grows downwards.
            ImGui::PushTextWrapPos(0.f);
            ImGui::TextUnformatted(shown_by_toolkit(*error).data());
            ImGui::PopTextWrapPos();
            ImGui::PopStyleColor();
            if (ImGui::Button("Editar a conta…")) actions.push_back(open_dialog_action(new_account_editor_dialog(account)));
        } else if (shown.empty() && !loading) {
            const ImVec2 at = ImGui::GetCursorScreenPos();
            ImGui::Dummy({width, kEmptyNoteHeight});
            paint_text(ImGui::GetWindowDrawList(), at.x, at.y + kEmptyNoteHeight / 2.f, width,
                       "Nenhum repositório para mostrar.", body_font(kBodyTextSize), kTextMuted);
        }
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0.f, 0.f});
        ImGuiListClipper clipper;
        // The clipper submits just the rows in view and works out the others' place from this
        // height. It holds only while each row advances by exactly kRepoRowHeight, which is why
        // the spacing is set to zero first.
        clipper.Begin(static_cast<int>(shown.size()), kRepoRowHeight);
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                ImGui::PushID(i);
                show_repo_row(shown[static_cast<std::size_t>(i)], account, pending_clone, actions);
                ImGui::PopID();
            }
        }
        ImGui::PopStyleVar();
    }
    ImGui::EndChild();
}

}  // namespace

void select_panel_account(RemotePanelState& state, const AccountKey& key) {
    state.selected_account = key;
    // The owner was picked from the former account's list. Left in place, it would go into the new
    // account's listing key and ask for an owner that may not exist there.
    state.selected_owner.reset();
}

// The pointer leads into config.accounts, so it must not be kept across a change of that list. A
// selected key that matches no account, for example after its removal, falls back to the first one
// and leaves the state as it is.
const Account* panel_account(const RemotePanelState& state, const Config& config) {
    if (config.accounts.empty()) return nullptr;
    if (state.selected_account)
        for (const Account& account : config.accounts)
            if (format_account_key(account) == *state.selected_account) return &account;
    return &config.accounts.front();
}

ListingKey panel_listing_key(const RemotePanelState& state, const Account& account, bool show_org_repos) {
    ListingKey key;
    key.account_key = format_account_key(account);
    // With a Public account this stays false even when the switch is on, and a leftover
    // selected_owner is then ignored. So one account cannot end up with several keys for what is
    // the same listing.
    key.include_orgs = account.auth != AuthKind::Public && show_org_repos;
    if (key.include_orgs) key.owner = state.selected_owner;
    return key;
}

std::vector<RemoteRepo> filter_remote_repos(const std::vector<RemoteRepo>& repos, std::string_view search) {
    // A search of blanks alone becomes empty and keeps the whole list in its order. Otherwise it
    // is a plain substring test: " Api " becomes "api" and finds "team/My-API".
    const std::string needle = to_lower(trim_whitespace(search));
    std::vector<RemoteRepo> out;
    for (const RemoteRepo& repo : repos)
        if (needle.empty() || to_lower(repo.full_name).find(needle) != std::string::npos ||
            to_lower(repo.name).find(needle) != std::string::npos)
            out.push_back(repo);
    return out;
}

std::optional<RemoteCloneChoice> show_remote_panel(const paint::Rect& area, RemotePanelState& state, Config& config,
                                                   const RemoteListingCache& cache, std::vector<Action>& actions) {
    const PanelLayout layout = panel_layout(area);
    const float xr = layout.repos_left, p = layout.repos_width, y = area.min.y;
    ImDrawList* list = ImGui::GetWindowDrawList();
    paint_text(list, area.min.x + kTitleLeft, y + kTitleMiddle, area.width() - kTitleWidthCut, "Repositórios Remotos",
               body_font(kTitleTextSize), kTitle);

    // Settled before the accounts column is drawn, so a click there does not switch accounts
    // halfway through the frame.
    const Account* selected = panel_account(state, config);
    show_accounts_column(layout, state, config, selected, actions);
    show_repo_search(layout, state);
    if (!selected) {
        paint_text(list, xr, y + kInvitationMiddle, p, "Adicione uma conta para ver os seus repositórios.",
                   body_font(kBodyTextSize), kTextMuted);
        return std::nullopt;
    }
    // A copy, so the rest of the frame does not hang on a pointer into the configuration that the
    // calls below may write to.
    const Account account = *selected;
    // Has to run before the key is built: it can change both the organisations switch and the
    // owner, which are parts of the key.
    const bool owner_filter = show_owner_choice(layout, account, state, config, cache, actions);
    const float list_top = y + (owner_filter ? kListTopWithFilter : kListTop);
    const ListingKey key = panel_listing_key(state, account, config.show_org_repos);
    const auto found = cache.listings.find(key);
    const bool asked = found != cache.listings.end();
    if (!asked) actions.push_back(Action::LoadRepoPage{account, key});
    // Gives the reference below something to bind to when the cache has no entry, without copying
    // a listing. It is static, so it outlives the frame.
    static const RepoListing none;
    const RepoListing& listing = asked ? found->second : none;
    // A listing not asked for yet shows as loading, as it does from the next frame on.
    const bool loading = !asked || listing.loading();
    const bool has_more = listing.has_more;
    // The search covers the repositories loaded so far and asks the server for nothing. The result
    // can be empty while "Carregar mais" still shows, and a further page may then bring matches.
    const std::vector<RemoteRepo> shown = filter_remote_repos(listing.repos, state.repo_search);
    const bool refreshed = show_refresh_button(layout, key, loading, actions);

    std::optional<RemoteRepo> pending_clone;
    // In a panel 600 high with its top at 0, the list ends at 554 when there is more to load, and
    // the button runs from 558 to 586. Otherwise the list goes down to 588.
    const float list_bottom = area.max.y - (has_more ? kListBottomMarginWithMore : kListBottomMargin);
    show_repo_list({{xr, list_top}, {xr + p, list_bottom}}, p, shown, listing.error, loading, account, pending_clone,
                   actions);
    if (loading && !refreshed) paint_spinner(list, {xr + p * 0.5f, list_top + kSpinnerDrop}, kSpinnerSize, kText);
    // After a click on refresh, the listing at hand is still the old one. Without this test the
    // button could ask for a next page of a listing that is about to be cleared.
    if (has_more && !refreshed) {
        ImGui::SetCursorScreenPos({xr, list_bottom + kMoreButtonGap});
        if (ImGui::Button("⏷ Carregar mais", {p, kMoreButtonHeight})) actions.push_back(Action::LoadRepoPage{account, key});
    }

    if (!pending_clone) return std::nullopt;
    // The link, the double click and the menu entry meet here, so none of them returns an address
    // that skipped this check. On a refusal the caller gets the error as an action and no choice.
    auto address = checked_clone_url(*pending_clone, account);
    if (!address) {
        actions.push_back(Action::ShowError{address.error()});
        return std::nullopt;
    }
    return RemoteCloneChoice{std::move(*address)};
}

}  // namespace quorvane::ui
