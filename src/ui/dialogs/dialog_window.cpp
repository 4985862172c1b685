/*
 * Draws the one open dialog, frame by frame, as a centred modal layer. show_dialog sends the
 * account editor to a window with its own title band; any other kind gets the shared layer, with a
 * header and the form draw_form picks. Icon, width, title and the need of a repository follow from
 * dialog.index(), so these tables depend on the order of the kinds. Contents and end_modal_layer
 * run only after begin_modal_layer returned true. The last kind shown and the editor's measured
 * height are kept between frames in the toolkit's window storage.
 */
#include "ui/dialogs/dialog_window.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cfloat>

#include "shell/bridge.h"
#include "ui/dialogs/forms.h"
#include "ui/kit/icons.h"
#include "ui/kit/marks.h"
#include "ui/kit/paint_util.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"
#include "ui/dialogs/accounts.h"
#include "ui/dialogs/dialog_metrics.h"

namespace quorvane {

namespace {

using ui::FormContext;

// Marks "no icon of its own": show_dialog_header tests for it before casting to IconKind, so an
// IconKind used here must not have this value.
constexpr std::uint8_t kAppMarkIcon = 255;
constexpr const char* kDialogLayer = "quorvane-dialog";
constexpr const char* kAccountEditorLayer = "quorvane-account-editor";
constexpr float kFrameMargin = 14.f;
constexpr float kAccountBandWidth = 428.f;
constexpr float kAccountBandHeight = 29.f;
// The band's width less a frame margin on each side: 428 - 2 * 14 = 400. Change the three
// together.
constexpr float kAccountBodyWidth = 400.f;
constexpr float kAccountItemSpacing = 6.f;     // between the rows of the editor
constexpr float kAccountMarkInset = 9.f;       // of the mark from the band's left
constexpr float kAccountMarkSize = 18.f;
constexpr float kAccountTitleLeft = 36.f;      // from the band's left
constexpr float kAccountTitleWidth = 340.f;
constexpr float kAccountCloseWidth = 42.f;
constexpr float kCloseCrossHalf = 5.f;
constexpr float kCloseCrossStroke = 1.2f;
constexpr float kAccountBodyFirstHeight = 200.f;  // until the first frame has measured it
constexpr float kDialogWidth = 450.f;
constexpr float kWideDialogWidth = 520.f;
constexpr float kWorktreeDialogWidth = 560.f;
constexpr float kPushDialogWidth = 620.f;
constexpr float kTextViewerWidth = 820.f;
constexpr float kHeaderIconBox = 32.f;
constexpr float kHeaderIconSize = 26.f;
constexpr float kHeaderTitleSize = 18.f;

// The cases are positions of the dialog kinds, not names, so inserting a kind in the middle shifts
// the icons of those after it without a compile error.
std::uint8_t header_icon(std::size_t kind) {
    using ui::IconKind;
    auto icon = [](IconKind k) { return static_cast<std::uint8_t>(k); };
    switch (kind) {
        case 0: return icon(IconKind::Pull);
        case 1: return icon(IconKind::Push);
        case 2: return icon(IconKind::Fetch);
        case 3: case 4: case 8: return icon(IconKind::Branch);
        case 5: return icon(IconKind::Merge);
        case 7: return icon(IconKind::Commit);
        case 9: case 10: return icon(IconKind::Stash);
        case 11: case 13: return icon(IconKind::Discard);
        case 12: return icon(IconKind::Tag);
        case 16: return icon(IconKind::Globe);
        case 17: return icon(IconKind::GitFlow);
        case 18: case 19: return icon(IconKind::Gear);
        case 28: return icon(IconKind::Worktrees);
        default: return kAppMarkIcon;
    }
}

// The width wanted before the screen is considered; dialog_min_width cuts it down on a narrow
// screen.
float default_width(std::size_t kind) {
    switch (kind) {
        case 0: case 3: case 11: case 12: case 25: case 29: return kWideDialogWidth;
        case 1: return kPushDialogWidth;
        case 21: return kTextViewerWidth;
        case 28: return kWorktreeDialogWidth;
        default: return kDialogWidth;
    }
}

std::string dialog_title(const Dialog& dialog) {
    static constexpr std::array<const char*, 30> kTitles = {
        "Puxar", "Enviar", "Buscar novidades", "Ramo", "Renomear ramo", "Mesclar", "Rebasear", "Mudar de versão",
        "Trazer ramo do servidor", "Guardar mudanças", "Aplicar mudanças guardadas", "Descartar mudanças",
        "Etiqueta", "Mover o ramo atual", "Reverter commit", "Ignorar arquivos", "Adicionar remoto", "Git Flow",
        "Opções", "Ajustes do repositório", "", "", "", "Sobre o Quorvane", "", "Contas de hospedagem",
        "Mudar de versão", "Adicionar submódulo", "Nova worktree", "Chaves SSH",
    };
    // Titles that depend on the dialog's contents are settled before the table is read. The empty
    // entries 20, 21, 22 and 24 belong to kinds answered here.
    if (auto* c = std::get_if<Dialog::Confirm>(&dialog.kind)) return c->title;
    if (auto* t = std::get_if<Dialog::TextViewer>(&dialog.kind)) return t->title;
    if (auto* m = std::get_if<Dialog::Message>(&dialog.kind)) return m->title;
    if (auto* r = std::get_if<Dialog::RevertOrCherryPick>(&dialog.kind))
        return r->cherry_pick ? "Cherry-pick" : "Reverter commit";
    if (auto* e = std::get_if<Dialog::EditRemote>(&dialog.kind))
        return e->old_name ? "Editar remoto" : "Adicionar remoto";
    if (auto* a = std::get_if<Dialog::AccountEditor>(&dialog.kind))
        return a->editor->existing ? "Editar Conta de Hospedagem" : "Adicionar Conta de Hospedagem";
    // The lookup has no bounds check, so a new kind needs an entry at its own position.
    return kTitles[dialog.index()];
}

// Kinds drawn whatever the active tab is; every other kind needs a repository tab.
bool needs_repository(const Dialog& dialog) {
    switch (dialog.index()) {
        // A kind missing from this list closes as soon as it is drawn without a repository tab.
        case 18: case 20: case 21: case 22: case 23: case 24: case 25: case 29: return false;
        default: return true;
    }
}

// In a dialog's frame, before its fields: when the dialog has just opened (or another kind took its
// place), its first text field takes the keyboard.
void focus_first_field_when_opened(int kind) {
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID shown = ImGui::GetID("shown-kind");
    // Both tests are needed. The stored kind outlives a closed window, so reopening the same kind
    // is noticed only by the window appearing; one kind replacing another in the shared layer is
    // noticed only by the number. The default -1 equals no kind.
    const bool opened = ImGui::IsWindowAppearing() || storage->GetInt(shown, -1) != kind;
    storage->SetInt(shown, kind);
    ui::give_next_field_the_keyboard(opened);
}

// Without key repeat, holding Escape counts once and doesn't go on to close a dialog that opens
// next.
bool escape_pressed() { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false); }

void show_dialog_header(std::uint8_t icon, const std::string& title) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float row = std::max(kHeaderIconBox, ImGui::GetFrameHeight());
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Centres the icon's box in the row, which is taller than the box when the font makes the
    // frame height exceed 32.
    const paint::Rect box{{at.x, at.y + (row - kHeaderIconBox) * 0.5f},
                          {at.x + kHeaderIconBox, at.y + (row + kHeaderIconBox) * 0.5f}};
    if (icon == kAppMarkIcon) {
        ui::ShapeList shapes;
        ui::paint_app_mark(shapes, box, true);
        ui::add_shapes(list, shapes);
    } else {
        ui::paint_icon(list, static_cast<ui::IconKind>(icon), box.center().x, box.center().y, kHeaderIconSize,
                       ui::kToolbarIcon);
    }
    paint::FontSpec font = ui::text_style_font(ui::TextStyle::Body);
    font.size = kHeaderTitleSize;
    const float text_x = at.x + kHeaderIconBox + ImGui::GetStyle().ItemSpacing.x;
    const float w = ui::text_width(title, font);
    ui::paint_text(list, text_x, at.y + row * 0.5f, w + 1.f, title, font, ui::kText);
    const float avail = ImGui::GetContentRegionAvail().x;
    // The header is painted straight into the draw list, which takes no room in the layout; this
    // item reserves it. Its width reaches at least the title's end, so a long title widens the
    // self-sizing window: with an item spacing of 8 and a title of 200 points, 32 + 8 + 200 = 240.
    ImGui::Dummy({std::max(avail, text_x - at.x + w), row});
}

// The form of the dialog's kind; false closes the dialog.
bool show_dialog_body(Dialog& dialog, RepoTab* tab, Config& config, std::vector<Action>& actions) {
    // Checked in each frame, since the tab can go away while the dialog is open; forms that need
    // one rely on never seeing null.
    if (needs_repository(dialog) && !tab) return false;
    FormContext ctx = ui::make_form_context(dialog, tab, config, actions);
    return ui::draw_form(dialog, ctx);
}

// The account editor's own window: a blue title band with its close button over the editor body.
bool show_account_editor_window(Dialog::AccountEditor& form, std::vector<Action>& actions) {
    using namespace ui::chrome_detail;
    // A layer not drawn in this frame is no dismissal, so the dialog stays open. The margin is
    // zero to let the band touch the window's edges.
    if (!begin_modal_layer(kAccountEditorLayer, kAccountBandWidth, 0.f)) return true;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, kAccountItemSpacing});
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const paint::Rect band{{at.x, at.y}, {at.x + kAccountBandWidth, at.y + kAccountBandHeight}};
    ImGui::Dummy({kAccountBandWidth, kAccountBandHeight});
    fill_rect(list, band, ui::kChromeBlue);
    const float mid = band.center().y;
    ui::ShapeList mark;
    const float mark_left = band.min.x + kAccountMarkInset;
    const float mark_half = kAccountMarkSize * 0.5f;
    ui::paint_app_mark(mark, {{mark_left, mid - mark_half}, {mark_left + kAccountMarkSize, mid + mark_half}}, true);
    ui::add_shapes(list, mark);
    ui::paint_text(list, band.min.x + kAccountTitleLeft, mid, kAccountTitleWidth,
                   form.editor->existing ? "Editar Conta de Hospedagem" : "Adicionar Conta de Hospedagem",
                   ui::text_style_font(ui::TextStyle::Body), ui::rgb(0xffffff));
    const paint::Rect close{{band.max.x - kAccountCloseWidth, band.min.y}, band.max};
    bool keep = !ui::show_hover_button(close, "account-close", "Fechar").clicked;
    const paint::Point2 c = close.center();
    const float h = kCloseCrossHalf;
    line(list, {c.x - h, c.y - h}, {c.x + h, c.y + h}, kCloseCrossStroke, ui::rgb(0xffffff));
    line(list, {c.x - h, c.y + h}, {c.x + h, c.y - h}, kCloseCrossStroke, ui::rgb(0xffffff));

    // The body in a frame of its own with a 14-point margin; its height follows its content,
    // measured in the frame before.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    // Id and storage are taken before BeginChild because inside the child both calls would answer
    // for the child's window, and the height is needed before the child exists.
    const ImGuiID height_id = ImGui::GetID("account-body-height");
    const float height = storage->GetFloat(height_id, kAccountBodyFirstHeight);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {kFrameMargin, kFrameMargin});
    // A child without a border ignores the window padding unless told otherwise. Scrolling is off
    // because content that has just grown is taller than the height measured a frame earlier, and
    // a scrollbar would flash up.
    ImGui::BeginChild("account-body", {kAccountBandWidth, height}, false,
                      ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar |
                          ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground);
    ImGui::PushItemWidth(kAccountBodyWidth);
    focus_first_field_when_opened(0);  // the layer shows no other kind
    // A click on the close button skips the body, so the editor appends no Actions in the frame
    // that closes it.
    if (keep) keep = ui::show_account_editor(*form.editor, actions);
    // Drops a wish no field took up, or the next text field drawn elsewhere would grab the
    // keyboard.
    ui::give_next_field_the_keyboard(false);
    ImGui::PopItemWidth();
    // The cursor stands one item spacing below the last row. With rows ending at 250 it is at 256,
    // and 256 - 6 + 14 = 264 leaves the bottom margin.
    const float content = ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y + kFrameMargin;
    ImGui::EndChild();
    ImGui::PopStyleVar();
    // The floor is the two margins alone: a skipped body measures 14 - 6 + 14 = 22 and is stored
    // as 28.
    storage->SetFloat(height_id, std::max(content, 2 * kFrameMargin));
    ImGui::PopStyleVar();
    if (keep && escape_pressed()) keep = false;
    end_modal_layer(keep);
    return keep;
}

float dialog_min_width(std::size_t kind, float screen_width) {
    // On a screen 800 points wide the text viewer gets min(820, 800 - 60) = 740; at 1280 it keeps
    // 820.
    return std::min(default_width(kind), screen_width - ui::kScreenClearance);
}

}  // namespace

bool begin_modal_layer(const char* id, float min_width, float margin) {
    const ImGuiIO& io = ImGui::GetIO();
    const ui::Style& theme = ui::light_style();
    // The position is set in every frame with a centre pivot, so the layer stays centred while its
    // content changes size.
    ImGui::SetNextWindowPos({io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f}, ImGuiCond_Always, {0.5f, 0.5f});
    ImGui::SetNextWindowSizeConstraints({min_width + 2 * margin, 0.f}, {FLT_MAX, FLT_MAX});
    // Opens the popup only when it isn't open already, which also brings it back if the toolkit
    // closed it while its owner still draws it.
    if (!ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
    ImGui::PushStyleColor(ImGuiCol_PopupBg, ui::toolkit_colour(ui::kPanelBackground));
    ImGui::PushStyleColor(ImGuiCol_ModalWindowDimBg, ui::toolkit_colour(ui::kModalDim));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {margin, margin});
    ImGui::PushStyleVar(ImGuiStyleVar_PopupRounding, theme.window_corner_radius);
    ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, theme.window_outline_width);
    const bool open = ImGui::BeginPopupModal(id, nullptr,
                                             ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize);
    // Popped whether or not the layer opened, to balance the pushes. The window has taken its
    // padding, rounding and border by now, so what is drawn inside keeps the usual style.
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
    return open;
}

void end_modal_layer(bool keep) {
    // The toolkit draws the backdrop into the modal's own draw list once that list is trimmed of
    // its empty last command; a list ending with one of our shape markers would then fail. A
    // primitive of the toolkit's own (an empty triangle) keeps the marker from being last.
    const ImVec2 at = ImGui::GetWindowPos();
    // The alpha of 1 matters: the toolkit skips a fully transparent shape. Three equal corners
    // leave nothing to see.
    ImGui::GetWindowDrawList()->AddTriangleFilled(at, at, at, IM_COL32(0, 0, 0, 1));
    // Must come before EndPopup, as it acts on the popup being drawn.
    if (!keep) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

void close_modal_layer(const char* id) {
    ImGuiContext& g = *GImGui;
    // The id is hashed with the current window's id stack, so call this from the same place as
    // begin_modal_layer; otherwise nothing matches and nothing closes.
    const ImGuiID popup = ImGui::GetID(id);
    for (int level = 0; level < g.OpenPopupStack.Size; ++level) {
        if (g.OpenPopupStack[level].PopupId != popup) continue;
        // Closes this popup and those opened above it, then gives the focus back to the window
        // beneath.
        ImGui::ClosePopupToLevel(level, true);
        return;
    }
}

bool modal_layer_settled() {
    const ImGuiWindow* modal = ImGui::GetTopMostPopupModal();
    if (!modal) return true;
    // A modal still on the popup stack but not drawn in this frame is inactive, and counts as
    // unsettled too.
    return modal->Active && !modal->Hidden && GImGui->DimBgRatio >= 1.f;
}

bool show_dialog(Dialog& dialog, RepoTab* active_tab, Config& config, std::vector<Action>& actions) {
    if (auto* editor = std::get_if<Dialog::AccountEditor>(&dialog.kind))
        return show_account_editor_window(*editor, actions);
    const float width = dialog_min_width(dialog.index(), ImGui::GetIO().DisplaySize.x);
    if (!begin_modal_layer(kDialogLayer, width, kFrameMargin)) return true;
    // Has to follow begin_modal_layer, because it reads the storage and the appearing state of the
    // layer's own window.
    focus_first_field_when_opened(static_cast<int>(dialog.index()));
    show_dialog_header(header_icon(dialog.index()), dialog_title(dialog));
    ui::add_gap(ui::kSectionGap);
    bool keep = show_dialog_body(dialog, active_tab, config, actions);
    ui::give_next_field_the_keyboard(false);  // a form without fields
    // Read after the form, so Escape overrides its wish to stay open but doesn't withdraw Actions
    // it appended in this frame.
    if (escape_pressed()) keep = false;
    end_modal_layer(keep);
    return keep;
}

}  // namespace quorvane
