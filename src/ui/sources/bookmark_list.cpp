/*
 * Draws the sidebar's list of bookmarked repositories and their folders in a scrolling child
 * window. The rows come from a cache with their positions already laid out, and only those in view
 * are painted and tested for the mouse. Clicks either append an Action, change the list state, or
 * record a BookmarkListEvent. The events are applied to the config after everything is drawn,
 * because rows and menus still refer to its vectors by index or pointer during the frame. A
 * right-click stores its target in the state, since the popup is drawn outside the row and over
 * later frames.
 */
#include "ui/sources/bookmark_list.h"

#include <imgui.h>

#include <algorithm>
#include <system_error>

#include "base/paths.h"
#include "base/text.h"
#include "ui/kit/icons.h"
#include "ui/kit/marks.h"
#include "ui/kit/paint_util.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"
#include "ui/kit/probe.h"
#include "ui/kit/glyphs.h"

namespace quorvane::ui {

using namespace chrome_detail;
using paint::Point2;
using paint::Rect;
namespace fs = std::filesystem;

namespace {

constexpr paint::Srgba8 kBadgeCircle = rgb(0x4cafe8);
constexpr paint::Srgba8 kBadgeDiamond = rgb(0xf05033);
constexpr paint::Srgba8 kPathText = rgb(0x8c8c8c);
constexpr paint::Srgba8 kPillBorder = rgb(0xbebebe);
constexpr paint::Srgba8 kPillBranch = kToolbarIcon;  // #3572b0
constexpr paint::Srgba8 kPillAhead = rgb(0xcdcdcd);
// The rows open the popups by these names and the list draws them by the same names. Both must
// happen in the same child window, at the same level of ImGui's id stack, or the popup would not
// be found.
constexpr const char* kBookmarkMenu = "bookmark-menu";
constexpr const char* kFolderMenu = "folder-menu";

// Text sizes: names, counts, the branch pill and the path below.
constexpr float kNameTextSize = 13.0f;
constexpr float kCountTextSize = 12.0f;
constexpr float kDetailTextSize = 11.2f;
constexpr float kMissingTextSize = 11.5f;
// A count after the name: its letter badge, then the number.
constexpr float kCountBadgeCentre = 7.0f;
constexpr float kCountNumberLeft = 17.0f;
constexpr float kCountNumberWidth = 60.0f;
constexpr float kCountGap = 6.0f;
constexpr float kCountsGap = 8.0f;  // after the name
// The branch pill on a bookmark's second line, from the row's top.
constexpr float kPillTop = 23.5f;
constexpr float kPillBottom = 38.5f;
constexpr float kMaxPillBranch = 220.0f;
// The name starts at 21 inside the pill and the pill is 28 wider than the name, which leaves 7 to
// the right of it.
constexpr float kPillRoom = 28.0f;  // the icon box and the margins around the name
constexpr float kPillIconBox = 16.0f;
constexpr float kPillIconSize = 11.0f;
constexpr float kPillNameLeft = 21.0f;
constexpr float kAheadPadding = 12.0f;
constexpr float kPillGap = 8.0f;
constexpr std::uint8_t kPillRadius = 2;
// A folder row: the triangle, the icon, the name.
constexpr float kTriangleLeft = 8.0f;
constexpr float kFolderIconLeft = 28.0f;
constexpr float kFolderIconSize = 16.0f;
constexpr float kFolderNameLeft = 48.0f;
constexpr float kRowRightMargin = 4.0f;
// A bookmark row: the badge, the name on the first line (after the arrow of an open one), the
// pill and the path on the second.
constexpr float kBadgeCentre = 28.0f;
constexpr float kBadgeRadius = 13.0f;
constexpr float kBadgeIconSize = 13.0f;
constexpr float kNameLeft = 50.0f;
constexpr float kOpenNameLeft = 66.0f;
constexpr float kNameRightRoom = 90.0f;
constexpr float kFirstLineMiddle = 12.0f;
constexpr float kSecondLineLeft = 52.0f;
constexpr float kSecondLineMiddle = 31.0f;
// The menus.
constexpr float kMoveMenuWidth = 120.0f;
constexpr float kMenuWidth = 160.0f;


bool is_open(const fs::path& path, const std::vector<fs::path>& open_repo_paths) {
    // Compares with paths_equal and not ==, as the rest of this file does when it matches a
    // bookmark's path.
    return std::any_of(open_repo_paths.begin(), open_repo_paths.end(),
                       [&](const fs::path& p) { return paths_equal(p, path); });
}

void stroke_path(ImDrawList* list, std::vector<Point2> points, float width, paint::Srgba8 colour) {
    paint::Shape::Path path;
    // Only the points and the stroke are set, so the path keeps its default fill and closing,
    // unlike the diamond on the bookmark's badge.
    path.points = std::move(points);
    path.stroke.width = width;
    path.stroke.colour = colour;
    shell::add_shape(list, paint::Shape{std::move(path)});
}

void fill_circle(ImDrawList* list, Point2 centre, float radius, paint::Srgba8 fill) {
    shell::add_shape(list, paint::Shape{paint::Shape::Circle{centre, radius, fill, {}}});
}

// The letter badge and its count; returns where the next count starts.
float paint_count(ImDrawList* list, float z, float y, char32_t letter, std::uint32_t count) {
    add_status_badge(list, z + kCountBadgeCentre, y, letter);
    const float w = paint_text(list, z + kCountNumberLeft, y, kCountNumberWidth, std::to_string(count),
                               body_font(kCountTextSize), kText);
    // paint_text gives the width it drew, so the next count follows the number closely. With z at
    // 100 and a number 8 wide, the badge is centred at 107, the number starts at 117 and the next
    // count at 131.
    return z + kCountNumberLeft + w + kCountGap;
}

// Takes x as the pill's left edge and moves it past the pill, so the caller can go on painting on
// the same line.
void paint_branch_pill(ImDrawList* list, float& x, float y0, const RepoOverview& overview) {
    const paint::FontSpec font = body_font(kDetailTextSize);
    // A long name is held to 220, so a branch 300 wide gets a pill of 248 before any ahead count.
    const float w = std::min(text_width(overview.branch, font), kMaxPillBranch);
    const std::string ahead = std::to_string(overview.ahead);
    // The ahead box takes no room when the count is zero. A number 7 wide adds 19 to the pill, 12
    // of it padding.
    const float a = overview.ahead > 0 ? text_width(ahead, font) + kAheadPadding : 0.0f;
    const Rect pill{{x, y0 + kPillTop}, {x + kPillRoom + w + a, y0 + kPillBottom}};
    paint::Shape::Rectangle frame;
    frame.rect = pill;
    frame.corner_radii = paint::Shape::CornerRadii::same(kPillRadius);
    frame.fill = paint::Srgba8::white();
    frame.stroke = {1.0f, kPillBorder};
    shell::add_shape(list, paint::Shape{frame});
    const Rect square{{x, y0 + kPillTop}, {x + kPillIconBox, y0 + kPillBottom}};
    fill_rect(list, square, kPillBranch, paint::Shape::CornerRadii::same(kPillRadius));
    paint_icon(list, IconKind::Branch, square.center().x, square.center().y, kPillIconSize, paint::Srgba8::white());
    paint_text(list, x + kPillNameLeft, pill.center().y, w + 1, overview.branch, font, kText);
    if (overview.ahead > 0) {
        // The box is measured back from the pill's right edge by the width reserved above, and is
        // painted after the frame so that it covers the frame's fill.
        const Rect box{{pill.max.x - a, pill.min.y}, {pill.max.x, pill.max.y}};
        fill_rect(list, box, kPillAhead, paint::Shape::CornerRadii::same(1));
        paint_centered_text(list, box.center().x, box.center().y, ahead, font, kText);
    }
    x = pill.max.x + kPillGap;
}

void show_folder_row(const Rect& row, const std::string& name, BookmarkListState& state) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const Hit hit = interact(row, id_of("folder-row" + name));
    if (hit.visible && probing()) probe_item("bookmark-folder/" + name);
    const float x0 = row.min.x, cy = row.center().y;
    // The state keeps the collapsed folders, so a folder it has never seen starts open.
    const bool open = !state.collapsed_folders.count(name);
    std::vector<paint::Shape> shapes;
    paint_disclosure_triangle(shapes, x0 + kTriangleLeft, cy, open, kTextMuted);
    add_shapes(list, shapes);
    paint_icon(list, IconKind::Folder, x0 + kFolderIconLeft, cy, kFolderIconSize, kTextLabel);
    // The room for the name runs from its left edge to 4 before the row's end: a row 200 wide
    // leaves 148.
    paint_text(list, x0 + kFolderNameLeft, cy, row.max.x - kRowRightMargin - (x0 + kFolderNameLeft), name,
               bold_font(kNameTextSize), kText);
    // Changes only the set. The rows being drawn were laid out before the click, so the folder's
    // bookmarks appear or vanish from the next frame on.
    if (hit.clicked) {
        if (open)
            state.collapsed_folders.insert(name);
        else
            state.collapsed_folders.erase(name);
    }
    if (hit.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
        // The folder is remembered by name because its popup is drawn after the rows and stays
        // open over several frames.
        state.menu_folder = name;
        ImGui::OpenPopup(kFolderMenu);
    }
}

// Paints one bookmark in layers, from the hover fill up to the texts, then handles the mouse. The
// name and change counts share the first line; the branch pill and the path, or a notice that the
// folder is gone, share the second.
void show_bookmark_row(const Rect& row, float indent, const Bookmark& bookmark, const BookmarkRowContext& context,
                       BookmarkListState& state, std::vector<Action>& actions) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const fs::path path = bookmark.path.to_path();
    const std::string path_text = path_lossy_text(path);
    const Hit hit = interact(row, id_of("bookmark-row" + path_text));
    if (hit.visible && probing()) probe_item("bookmark/" + path_lossy_text(path.filename()));
    if (hit.hovered) fill_rect(list, row, kHoverFill);
    // The indent moves the contents only; the hover fill and the clickable area keep the row's
    // full width.
    const float x0 = row.min.x + indent, y0 = row.min.y, cy = row.center().y, x1 = row.max.x;

    fill_circle(list, {x0 + kBadgeCentre, cy}, kBadgeRadius, kBadgeCircle);
    paint_icon(list, IconKind::Folder, x0 + kBadgeCentre, cy, kBadgeIconSize, paint::Srgba8::white());
    paint::Shape::Path diamond;
    // Sits 8 right of and 8 below the badge's centre, and is added after the circle so that it
    // overlaps its lower right edge.
    const Point2 d{x0 + 36, cy + 8};
    diamond.points = {{d.x, d.y - 6.5f}, {d.x + 6.5f, d.y}, {d.x, d.y + 6.5f}, {d.x - 6.5f, d.y}};
    diamond.closed = true;
    diamond.fill = kBadgeDiamond;
    shell::add_shape(list, paint::Shape{std::move(diamond)});
    fill_circle(list, d, 1.8f, paint::Srgba8::white());

    // An open repository gets a small arrow before its name and bold text, which is why its name
    // starts at 66 and not 50.
    const bool open = is_open(path, context.open_repo_paths);
    float name_end = 0.0f;
    if (open) {
        // The shaft rises and turns right to end at (60, 11); the second stroke draws the head,
        // whose tip is the same point.
        stroke_path(list, {{x0 + 51, y0 + 16}, {x0 + 53, y0 + 11}, {x0 + 60, y0 + 11}}, 1.6f, kSidebarIcon);
        stroke_path(list, {{x0 + 57, y0 + 8}, {x0 + 60, y0 + 11}, {x0 + 57, y0 + 14}}, 1.6f, kSidebarIcon);
        // Ninety units at the row's right are kept from the name so that the counts have room. In
        // an unindented row 300 wide, an open name gets 144 and a closed one 160.
        name_end = x0 + kOpenNameLeft + paint_text(list, x0 + kOpenNameLeft, y0 + kFirstLineMiddle,
                                                   x1 - kNameRightRoom - (x0 + kOpenNameLeft), bookmark.name,
                                                   bold_font(kNameTextSize), kText);
    } else {
        name_end = x0 + kNameLeft + paint_text(list, x0 + kNameLeft, y0 + kFirstLineMiddle,
                                               x1 - kNameRightRoom - (x0 + kNameLeft), bookmark.name,
                                               body_font(kNameTextSize), kText);
    }

    const auto found = context.overviews.find(bookmark.path.native());
    // A repository with no overview still shows its name and path, just without counts or a pill.
    const RepoOverview* overview = found == context.overviews.end() ? nullptr : &found->second;
    if (overview && !overview->missing) {
        float z = name_end + kCountsGap;
        // The position advances only when the first count is painted, so untracked files take its
        // place when nothing has changed.
        if (overview->changed > 0) z = paint_count(list, z, y0 + kFirstLineMiddle, U'M', overview->changed);
        if (overview->untracked > 0) paint_count(list, z, y0 + kFirstLineMiddle, U'?', overview->untracked);
    }

    float x = x0 + kSecondLineLeft;
    std::error_code ec;
    // The overload with an error code does not throw: a path that does not exist or cannot be read
    // gives a status that is no directory, and the row shows the notice. The disk is asked again
    // for each visible row in every frame.
    if (fs::is_directory(fs::symlink_status(path, ec))) {
        // The pill moves x to its right, so the path after it starts further on and gets less
        // room; with no pill it starts at the line's left.
        if (overview && !overview->branch.empty()) paint_branch_pill(list, x, y0, *overview);
        paint_text(list, x, y0 + kSecondLineMiddle, x1 - kRowRightMargin - x, path_text, body_font(kDetailTextSize),
                   kPathText);
    } else {
        paint_text(list, x, y0 + kSecondLineMiddle, x1 - kRowRightMargin - x, "Pasta movida ou apagada",
                   bold_font(kMissingTextSize), kDanger);
    }

    if (hit.hovered) show_tooltip("Clique duas vezes para abrir");
    if (hit.double_clicked) actions.push_back(Action::OpenRepository{path});
    if (hit.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
        // Stores the path and not the index, because the bookmarks can change while the menu is
        // open; the menu looks the path up again in every frame.
        state.menu_bookmark = path;
        ImGui::OpenPopup(kBookmarkMenu);
    }
}

// The pointer leads into config.bookmarks and holds only until that vector changes, which is one
// reason why the menus record events and do not edit the config themselves.
const Bookmark* find_bookmark(const Config& config, const fs::path& path) {
    for (const Bookmark& b : config.bookmarks)
        if (paths_equal(b.path.native(), path)) return &b;
    return nullptr;
}

void show_move_to_menu(const Bookmark& bookmark, const Config& config, std::vector<BookmarkListEvent>& events) {
    auto style = apply_menu_style(kMoveMenuWidth);
    const auto entries = repo_folder_entries(bookmark.folder, config.folders);
    if (const auto clicked = show_combo_entries(entries)) {
        // The first entry stands for no folder, so the others are one ahead of config.folders:
        // entry 0 gives an empty name, entry 2 gives folders[1].
        const std::string folder = *clicked == 0 ? std::string() : config.folders[*clicked - 1];
        events.push_back({BookmarkListEvent::MoveBookmark{bookmark.path.to_path(), folder}});
    }
}

void show_bookmark_context_menu(BookmarkListState& state, const Config& config, std::vector<BookmarkListEvent>& events,
                                std::vector<Action>& actions) {
    // EndPopup may be called only after BeginPopup returned true. The inner braces end the menu
    // style before the popup is closed.
    if (!ImGui::BeginPopup(kBookmarkMenu)) return;
    {
        auto style = apply_menu_style(kMenuWidth);
        const Bookmark* bookmark = find_bookmark(config, state.menu_bookmark);
        // The bookmark can have left the list since the menu was opened, and then there is nothing
        // left to act on.
        if (!bookmark) {
            ImGui::CloseCurrentPopup();
        } else {
            const fs::path path = bookmark->path.to_path();
            if (ImGui::Selectable("Abrir")) actions.push_back(Action::OpenRepository{path});
            if (ImGui::Selectable("Mostrar na pasta")) actions.push_back(Action::OpenPath{path});
            // With no folders there is nowhere to move a bookmark, so the submenu is left out.
            if (!config.folders.empty() && ImGui::BeginMenu("Mover para")) {
                show_move_to_menu(*bookmark, config, events);
                ImGui::EndMenu();
            }
            // Only recorded here, since removing the bookmark now would leave the pointer above
            // dangling.
            if (ImGui::Selectable("Tirar da lista")) events.push_back({BookmarkListEvent::RemoveBookmark{path}});
        }
    }
    ImGui::EndPopup();
}

void show_folder_context_menu(BookmarkListState& state, std::vector<BookmarkListEvent>& events) {
    if (!ImGui::BeginPopup(kFolderMenu)) return;
    {
        auto style = apply_menu_style(kMenuWidth);
        // The event names the folder remembered at the right-click; what happens to its bookmarks
        // is settled when the events are applied.
        if (ImGui::Selectable("Apagar a pasta (os repositórios continuam na lista)"))
            events.push_back({BookmarkListEvent::DeleteFolder{state.menu_folder}});
    }
    ImGui::EndPopup();
}

}  // namespace

void show_bookmark_list(const char* id_salt, const std::string& filter_text, BookmarkListState& state,
                        const BookmarkRowContext& row_context, Config& config, std::vector<Action>& actions) {
    // The filter is lowered once here, before it goes to the row cache.
    const std::string needle = to_lower(filter_text);
    // The rows hold indices into config.folders and config.bookmarks, so the config must not
    // change until the loop below is done with them.
    const std::vector<BookmarkRow>& rows = cached_bookmark_rows(state.cache, config, needle, state.collapsed_folders);
    const float height = state.cache.height;
    std::vector<BookmarkListEvent> events;
    // EndChild has to be called whatever BeginChild returns, unlike EndPopup and EndMenu, so it
    // stands outside the block.
    if (ImGui::BeginChild(id_salt, {0, 0}, false, ImGuiWindowFlags_NoBackground)) {
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 0});
        // This position already includes the scrolling, so adding a row's top gives its place on
        // screen. Scrolled by 100, a row whose top is 120 appears 20 below the start of the view.
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        const float width = ImGui::GetContentRegionAvail().x;
        const float view_top = ImGui::GetScrollY(), view_bottom = view_top + ImGui::GetWindowHeight();
        // Only the rows in view: the first one whose bottom is below the top of the view, on.
        auto it = std::lower_bound(rows.begin(), rows.end(), view_top - kBookmarkRowHeight,
                                   [](const BookmarkRow& r, float y) { return r.top < y; });
        for (; it != rows.end() && it->top < view_bottom; ++it) {
            const float h = it->kind == BookmarkRow::Kind::Folder ? kBookmarkFolderRowHeight : kBookmarkRowHeight;
            const Rect row{{origin.x, origin.y + it->top}, {origin.x + width, origin.y + it->top + h}};
            if (it->kind == BookmarkRow::Kind::Folder)
                show_folder_row(row, config.folders[it->index], state);
            else
                show_bookmark_row(row, it->indent, config.bookmarks[it->index], row_context, state, actions);
        }
        // The rows are painted at computed positions, so ImGui learns the list's length only from
        // this item as tall as all rows together; without it the list would not scroll.
        ImGui::SetCursorScreenPos(origin);
        ImGui::Dummy({1, height});
        // The popups are drawn outside the row loop, so an open menu stays when its row scrolls
        // out of view.
        show_bookmark_context_menu(state, config, events, actions);
        show_folder_context_menu(state, events);
        ImGui::PopStyleVar();
    }
    ImGui::EndChild();
    // By now the rows and popups are done with the config. All events of the frame are applied
    // together and one save is requested; a frame without events requests none.
    if (!events.empty()) {
        apply_bookmark_events(config, events);
        actions.push_back(Action::SaveConfig{});
    }
}

}  // namespace quorvane::ui
