#pragma once
// What a tab without a repository shows: a header of five sections (Local, Remoto, Clonar,
// Adicionar, Criar) and the selected section's page, with the small pieces those pages share.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/overview.h"
#include "model/action.h"
#include "model/config.h"
#include "model/new_tab.h"
#include "paint/types.h"
#include "remote/listing_cache.h"
#include "ui/kit/icons.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"

namespace quorvane::ui {

// The colours of the pages besides the shared palette.
inline constexpr paint::Srgba8 kPageHeading = rgb(0x2d2d2d);
inline constexpr paint::Srgba8 kPageButton = rgb(0x0052cc);
inline constexpr paint::Srgba8 kPageButtonDisabled = rgb(0x85a3d3);
inline constexpr paint::Srgba8 kSecondaryButton = rgb(0xe1e1e1);
inline constexpr paint::Srgba8 kSectionSelected = rgb(0x2684ff);  // also the focus frame of the fields
inline constexpr paint::Srgba8 kFieldBorder = rgb(0x969696);
inline constexpr paint::Srgba8 kFieldBorderHovered = rgb(0x6e6e6e);

// The header's sections in order, with the centre of each item from the page's left edge.
struct NewTabSectionItem {
    NewTabSection section;
    const char* label;
    IconKind icon;
    float centre;
};
const std::vector<NewTabSectionItem>& new_tab_section_items();

void show_new_tab_page(const paint::Rect& rect, NewTabPage& page, Config& config,
                       const std::vector<std::filesystem::path>& open_repo_paths, const OverviewMap& overviews,
                       const RemoteListingCache& remote_cache, std::vector<Action>& actions);

// --- Shared pieces of the section pages ----------------------------------------------------------

// The page title at 34 points.
void show_page_heading(std::string_view text);
// A paragraph of 13.5 points followed by 4 points of space.
void show_page_description(std::string_view text, paint::Srgba8 colour);
// A line of text at the given size and colour.
void show_page_text(std::string_view text, float size, paint::Srgba8 colour);
// The page's main button, 108 x 31; true only when clicked while enabled (it takes the pointer
// in both states).
bool show_page_button(std::string_view text, bool enabled);
WidgetResponse show_secondary_button(std::string_view text, float width);
// A text field with a hint shown while empty; `changed` tells whether the text changed.
WidgetResponse show_hint_text_field(std::string& text, std::string_view hint, float width);
// The kit's search field in the look of the page's fields, without a magnifier.
WidgetResponse show_page_search_field(std::string& text, std::string_view hint, float width);
// The field and its "Procurar" button, which asks for the folder chooser; true when the text
// changed, by typing or by the folder the chooser gave for this field (`which`) to the page.
bool show_path_field_row(std::string& text, FolderField which, NewTabPage& page, std::string_view hint,
                         const std::string& default_folder, std::vector<Action>& actions);
// The bookmark folder of a new repository; nothing when there are no folders.
void show_bookmark_folder_combo(std::string& folder_choice, const Config& config);
// Vertical space in points added below the last item.
void add_page_space(float points);

// The form look of a page body, for as long as the scope lives.
class FormStyleScope {
public:
    FormStyleScope();
    ~FormStyleScope();
    FormStyleScope(const FormStyleScope&) = delete;
    FormStyleScope& operator=(const FormStyleScope&) = delete;
};

}  // namespace quorvane::ui
