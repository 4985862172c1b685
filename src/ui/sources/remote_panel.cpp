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
constexpr float kAccountRow = 54.f;
constexpr float kRepoRow = 40.f;

// Starts a child area at an absolute rectangle of the panel.
bool begin_area(const char* id, const paint::Rect& rect, ImGuiWindowFlags flags = 0) {
    ImGui::SetCursorScreenPos({rect.min.x, rect.min.y});
    return ImGui::BeginChild(id, {std::max(rect.width(), 1.f), std::max(rect.height(), 1.f)}, false,
                             flags | ImGuiWindowFlags_NoBackground);
}

Hit draw_link_text(const paint::Rect& rect, std::string_view id_source, std::string_view text, float size) {
    const Hit hit = interact(rect, id_of(id_source));
    paint_text(ImGui::GetWindowDrawList(), rect.min.x, rect.center().y, rect.width(), text, body_font(size),
               hit.hovered ? kLink : kText);
    return hit;
}

void paint_refresh_icon(ImDrawList* list, paint::Point2 c, bool loading) {
    if (loading) {
        line(list, {c.x - 4.f, c.y - 4.f}, {c.x + 4.f, c.y + 4.f}, 1.7f, kText);
        line(list, {c.x - 4.f, c.y + 4.f}, {c.x + 4.f, c.y - 4.f}, 1.7f, kText);
        return;
    }
    for (const auto& [from, to] : {std::pair{0.35f, 2.75f}, std::pair{3.5f, 5.9f}}) {
        paint::Point2 previous{};
        for (int i = 0; i <= 10; ++i) {
            const float t = from + (to - from) * static_cast<float>(i) / 10.f;
            const paint::Point2 p{c.x + 5.f * std::cos(t), c.y + 5.f * std::sin(t)};
            if (i > 0) line(list, previous, p, 1.7f, kText);
            previous = p;
        }
        const float t = to;
        paint::Shape::Path head;
        head.points = {{previous.x - 3.2f * std::sin(t), previous.y + 3.2f * std::cos(t)},
                       {previous.x + 2.8f * std::cos(t), previous.y + 2.8f * std::sin(t)},
                       {previous.x - 2.8f * std::cos(t), previous.y - 2.8f * std::sin(t)}};
        head.closed = true;
        head.fill = kText;
        shell::add_shape(list, paint::Shape{head});
    }
}

// The menus' entries; their style ends with the function, before the caller's EndPopup.
void show_account_menu(const Account& account, std::vector<Action>& actions) {
    const auto style = apply_menu_style(160.f);
    if (ImGui::Button("Editar conta…")) {
        actions.push_back(open_dialog_action(new_account_editor_dialog(account)));
        ImGui::CloseCurrentPopup();
    }
}

void show_repo_menu(const RemoteRepo& repo, const Account& account, std::optional<RemoteRepo>& pending_clone,
                    std::vector<Action>& actions) {
    const auto style = apply_menu_style(200.f);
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

// The accounts column; returns the add-account row's bottom.
void show_accounts_column(const paint::Rect& area, float left, float width, RemotePanelState& state, Config& config,
                          const Account* selected, std::vector<Action>& actions) {
    const float y = area.min.y;
    const float list_top = y + 112.f;
    const float list_height = std::min(std::max(area.max.y - 100.f, y + 166.f) - list_top,
                                       kAccountRow * static_cast<float>(config.accounts.size()));
    if (!config.accounts.empty() && list_height > 0.f) {
        if (begin_area("account-list", {{left, list_top}, {left + width, list_top + list_height}})) {
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0.f, 0.f});
            ImDrawList* list = ImGui::GetWindowDrawList();
            for (std::size_t i = 0; i < config.accounts.size(); ++i) {
                const Account& account = config.accounts[i];
                ImGui::PushID(static_cast<int>(i));
                const ImVec2 at = ImGui::GetCursorScreenPos();
                const paint::Rect row{{at.x, at.y}, {at.x + width, at.y + kAccountRow}};
                ImGui::Dummy({width, kAccountRow});
                const Hit hit = interact(row, ImGui::GetID("account-row"));
                if (hit.visible && probing()) probe_item("remote/account/" + account.username);
                if (selected && account == *selected)
                    fill_rect(list, row, kSelectedAccount);
                else if (hit.hovered)
                    fill_rect(list, row, kHoverFill);
                ShapeList icon;
                paint_identicon(icon, {{row.min.x + 14.f, row.min.y + 10.f}, {row.min.x + 46.f, row.min.y + 42.f}},
                                account.username);
                add_shapes(list, icon);
                paint_text(list, row.min.x + 56.f, row.min.y + 18.f, width - 62.f, account.username, bold_font(15.f),
                           kText);
                paint_text(list, row.min.x + 56.f, row.min.y + 37.f, width - 62.f, service_display_name(account.service),
                           body_font(13.5f), kText);
                if (hit.clicked) select_panel_account(state, format_account_key(account));
                if (ImGui::BeginPopupContextItem("account-menu")) {
                    show_account_menu(account, actions);
                    ImGui::EndPopup();
                }
                ImGui::PopID();
            }
            ImGui::PopStyleVar();
        }
        ImGui::EndChild();
    }
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float add_top = config.accounts.empty() ? list_top : list_top + list_height + 28.f;
    const paint::Rect add{{area.min.x + 50.f, add_top}, {area.min.x + 34.f + width, add_top + 32.f}};
    const Hit add_hit = interact(add, id_of("add-account"));
    if (add_hit.hovered) fill_rect(list, add, kHoverFill);
    const paint::Rect square{add.min, {add.min.x + 32.f, add.min.y + 32.f}};
    fill_rect(list, square, kAddSquare);
    stroke_rect(list, square, 1.f, kFrameOutline);
    paint_icon(list, IconKind::Plus, square.center().x, square.center().y, 14.f, kText);
    paint_text(list, area.min.x + 92.f, add.center().y, width - 60.f, "Adicionar uma conta…", body_font(12.4f), kText);
    if (add_hit.clicked) actions.push_back(open_dialog_action(new_account_editor_dialog(std::nullopt)));

    const paint::Rect edit{{area.min.x + 55.f, add.max.y + 20.f}, {area.min.x + 195.f, add.max.y + 44.f}};
    const Hit edit_hit = draw_link_text(edit, "edit-accounts", "Editar Contas…", 16.f);
    if (edit_hit.clicked) actions.push_back(open_dialog_action(Dialog{Dialog::Accounts{std::nullopt}}));
}

}  // namespace

void select_panel_account(RemotePanelState& state, const AccountKey& key) {
    state.selected_account = key;
    state.selected_owner.reset();
}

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
    key.include_orgs = account.auth != AuthKind::Public && show_org_repos;
    if (key.include_orgs) key.owner = state.selected_owner;
    return key;
}

std::vector<RemoteRepo> filter_remote_repos(const std::vector<RemoteRepo>& repos, std::string_view search) {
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
    const float x = area.min.x, y = area.min.y, r = area.max.x, b = area.max.y;
    const float w = r - x;
    const float c = std::max(w - 84.f, 500.f);
    const float a = std::max(0.3f * c, 230.f);
    const float xr = x + 42.f + a + 21.f;
    const float p = std::max(0.5f * c - 20.f, 300.f);
    ImDrawList* list = ImGui::GetWindowDrawList();
    paint_text(list, x + 56.f, y + 70.f, w - 70.f, "Repositórios Remotos", body_font(42.f), kTitle);

    const Account* selected = panel_account(state, config);
    show_accounts_column(area, x + 42.f, a, state, config, selected, actions);

    // Search field at its fixed place, with the magnifier over its right end.
    ImGui::SetCursorScreenPos({xr, y + 110.f});
    ImFont* search_font = shell::imgui_font(body_font(14.5f));
    if (search_font) ImGui::PushFont(search_font);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {12.f, 5.f});
    {
        // The frame spans the whole width; the field inside stops 30 short of its right end (the
        // toolkit pads both sides alike), so typed text never runs under the magnifier.
        const ImGuiStyle& style = ImGui::GetStyle();
        const ImVec2 frame_min{xr, y + 110.f}, frame_max{xr + p, y + 110.f + ImGui::GetFrameHeight()};
        list->AddRectFilled(frame_min, frame_max, ImGui::GetColorU32(ImGuiCol_FrameBg), style.FrameRounding);
        if (style.FrameBorderSize > 0)
            list->AddRect(frame_min, frame_max, ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding, 0,
                          style.FrameBorderSize);
        for (ImGuiCol colour : {ImGuiCol_FrameBg, ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive})
            ImGui::PushStyleColor(colour, IM_COL32(0, 0, 0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.f);
        ImGui::SetNextItemWidth(p - 18.f);
        ImGui::InputTextWithHint("##remote-search", "Pesquisar", &state.repo_search);
        ImGui::PopStyleVar();
        ImGui::PopStyleColor(3);
    }
    ImGui::PopStyleVar();
    if (search_font) ImGui::PopFont();
    {
        paint::Shape::Circle glass;
        glass.centre = {xr + p - 17.f, y + 124.f};
        glass.radius = 5.f;
        glass.stroke = {1.4f, kTextDisabled};
        shell::add_shape(list, paint::Shape{glass});
        line(list, {glass.centre.x + 3.6f, glass.centre.y + 3.6f}, {glass.centre.x + 7.5f, glass.centre.y + 7.5f}, 1.4f,
             kTextDisabled);
    }
    if (!selected) {
        paint_text(list, xr, y + 170.f, p, "Adicione uma conta para ver os seus repositórios.", body_font(12.4f),
                   kTextMuted);
        return std::nullopt;
    }
    const Account account = *selected;
    const bool show_orgs = account.auth != AuthKind::Public;
    if (show_orgs) {
        if (begin_area("show-orgs", {{xr, y + 147.f}, {xr + p - 120.f, y + 167.f}}, ImGuiWindowFlags_NoScrollbar)) {
            if (check_box("Mostrar repositórios de organizações", &config.show_org_repos)) {
                state.selected_owner.reset();
                actions.push_back(Action::SaveConfig{});
            }
        }
        ImGui::EndChild();
    }
    const bool owner_filter = show_orgs && config.show_org_repos;
    if (owner_filter) {
        std::vector<std::pair<std::string, std::string>> pairs;
        const auto owners = cache.owner_lists.find(format_account_key(account));
        if (owners == cache.owner_lists.end()) {
            actions.push_back(Action::LoadRepoOwners{account});
        } else if (const auto* answer = std::get_if<OwnersMessage>(&owners->second); answer && answer->ok()) {
            for (const RepoOwner& owner : **answer) pairs.emplace_back(owner.id, owner.name);
        }
        if (begin_area("org-filter", {{xr, y + 171.f}, {xr + p, y + 194.f}}, ImGuiWindowFlags_NoScrollbar)) {
            OrgFilter filter;
            if (state.selected_owner) filter = std::pair{state.selected_owner->id, state.selected_owner->name};
            ImGui::SetNextItemWidth(p - 2.f);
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
    }
    const float list_top = owner_filter ? y + 202.f : y + 173.f;
    const ListingKey key = panel_listing_key(state, account, config.show_org_repos);
    const auto found = cache.listings.find(key);
    const bool asked = found != cache.listings.end();
    if (!asked) actions.push_back(Action::LoadRepoPage{account, key});
    static const RepoListing none;
    const RepoListing& listing = asked ? found->second : none;
    // A listing not asked for yet shows as loading, as it does from the next frame on.
    const bool loading = !asked || listing.loading();
    const bool has_more = listing.has_more;
    const std::optional<std::string> error = listing.error;
    const std::vector<RemoteRepo> shown = filter_remote_repos(listing.repos, state.repo_search);

    // Refresh, or cancel while a page loads.
    const paint::Rect refresh{{xr + p - 86.f, y + 146.f}, {xr + p, y + 168.f}};
    const Hit refresh_hit = interact(refresh, id_of("remote-refresh"));
    if (refresh_hit.hovered) fill_rect(list, refresh, kHoverFill, paint::Shape::CornerRadii::same(2));
    paint_refresh_icon(list, {refresh.min.x + 12.f, refresh.center().y}, loading);
    paint_text(list, refresh.min.x + 24.f, refresh.center().y, 66.f, loading ? "Cancelar" : "Atualizar",
               body_font(12.4f), kText);
    bool refreshed = false;
    if (refresh_hit.clicked) {
        if (loading)
            actions.push_back(Action::CancelRepoListing{key});
        else {
            actions.push_back(Action::ClearAccountListings{key.account_key});
            refreshed = true;
        }
    }

    std::optional<RemoteRepo> pending_clone;
    const float list_bottom = has_more ? b - 46.f : b - 12.f;
    if (begin_area("remote-repos", {{xr, list_top}, {xr + p, list_bottom}})) {
        if (error) {
            ImGui::PushStyleColor(ImGuiCol_Text, toolkit_colour(kDanger));
            ImGui::PushTextWrapPos(0.f);
            ImGui::TextUnformatted(shown_by_toolkit(*error).data());
            ImGui::PopTextWrapPos();
            ImGui::PopStyleColor();
            if (ImGui::Button("Editar a conta…")) actions.push_back(open_dialog_action(new_account_editor_dialog(account)));
        } else if (shown.empty() && !loading) {
            const ImVec2 at = ImGui::GetCursorScreenPos();
            const auto font = body_font(12.4f);
            ImGui::Dummy({p, 20.f});
            paint_text(ImGui::GetWindowDrawList(), at.x, at.y + 10.f, p, "Nenhum repositório para mostrar.", font,
                       kTextMuted);
        }
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0.f, 0.f});
        ImDrawList* rows = ImGui::GetWindowDrawList();
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(shown.size()), kRepoRow);
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                const RemoteRepo& repo = shown[static_cast<std::size_t>(i)];
                ImGui::PushID(i);
                const ImVec2 at = ImGui::GetCursorScreenPos();
                const float row_width = ImGui::GetContentRegionAvail().x;
                const paint::Rect row{{at.x, at.y}, {at.x + row_width, at.y + kRepoRow}};
                ImGui::Dummy({row_width, kRepoRow});
                const Hit hit = interact(row, ImGui::GetID("repo-row"), false, true);
                if (hit.visible && probing()) probe_item("remote/repo/" + repo.full_name);
                if (hit.hovered) fill_rect(rows, row, kHoverFill);
                const paint::Rect square{{row.min.x + 4.f, row.center().y - 12.f}, {row.min.x + 28.f, row.center().y + 12.f}};
                fill_rect(rows, square, kRepoSquare, paint::Shape::CornerRadii::same(3));
                paint_icon(rows, IconKind::Folder, square.center().x, square.center().y, 14.f, rgb(0xffffff));
                const float text_width_max = row_width - 36.f;
                paint_text(rows, row.min.x + 36.f, row.min.y + 12.f, text_width_max - 60.f, repo.name, body_font(13.f),
                           kText);
                paint_icon(rows, IconKind::Branch, row.min.x + 42.f, row.min.y + 29.f, 11.f, kSidebarIcon);
                const float full_width = paint_text(rows, row.min.x + 51.f, row.min.y + 29.f, text_width_max - 140.f,
                                                    repo.full_name, body_font(12.f), kText);
                if (repo.is_private)
                    paint_text(rows, row.min.x + 59.f + full_width, row.min.y + 29.f, 60.f, "Privado", body_font(11.f),
                               kTextMuted);
                // The row's context menu: the row is still the last item here.
                if (ImGui::BeginPopupContextItem("repo-menu")) {
                    show_repo_menu(repo, account, pending_clone, actions);
                    ImGui::EndPopup();
                }
                // The link is added after the row, so it takes the pointer from the row.
                const Hit clone = draw_link_text({{row.max.x - 50.f, row.min.y + 20.f}, {row.max.x - 6.f, row.min.y + 38.f}},
                                                 "clone" + repo.web_url + repo.full_name, "Clonar", 12.4f);
                if (clone.clicked || hit.double_clicked) pending_clone = repo;
                if (hit.hovered) {
                    std::string tip = repo.full_name;
                    if (!repo.description.empty()) tip += "\n" + repo.description;
                    show_painted_tooltip(tip);
                }
                ImGui::PopID();
            }
        }
        ImGui::PopStyleVar();
    }
    ImGui::EndChild();
    if (loading && !refreshed) {
        const float centre_x = xr + p * 0.5f;
        paint_spinner(list, {centre_x, list_top + 60.f}, 32.f, kText);
    }
    if (has_more && !refreshed) {
        ImGui::SetCursorScreenPos({xr, list_bottom + 4.f});
        if (ImGui::Button("⏷ Carregar mais", {p, 28.f})) actions.push_back(Action::LoadRepoPage{account, key});
    }

    if (!pending_clone) return std::nullopt;
    auto address = checked_clone_url(*pending_clone, account);
    if (!address) {
        actions.push_back(Action::ShowError{address.error()});
        return std::nullopt;
    }
    return RemoteCloneChoice{std::move(*address)};
}

}  // namespace quorvane::ui
