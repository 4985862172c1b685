/*
 * Draws the dialogs that mostly inform: confirmations, messages, long text, About, the public key
 * list and the account windows. Text is split into string views over a buffer that must outlive
 * them, and shown one line at a time in read-only fields so that it can be selected and copied.
 * Credentials are masked before message or viewer text reaches a widget. Except for the
 * confirmation and the account windows, the forms end in show_close_row, so closing them queues
 * nothing.
 */
#include <imgui.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "base/text.h"
#include "engine/url_credentials.h"
#include "platform/files.h"
#include "platform/known_folders.h"
#include "shell/bridge.h"
#include "ui/dialogs/forms.h"
#include "ui/kit/marks.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"
#include "ui/dialogs/accounts.h"
#include "ui/dialogs/dialog_metrics.h"

// The confirmation, message, text-viewer, About, SSH-key and account-window forms.

namespace quorvane::ui {

namespace {

constexpr float kMessageMaxHeight = 360.f;
constexpr float kMessageLineGap = 2.f;       // added to the font size
constexpr float kLineFramePadding = 1.f;     // above and below a selectable line
constexpr float kViewerRowHeight = 14.f;     // plus the item spacing
constexpr float kViewerRowSlack = 4.f;       // beyond a row's text
constexpr float kViewerScreenRoom = 220.f;   // of the screen's height left to the rest of the window
constexpr float kAboutMarkSize = 88.f;
constexpr float kAboutTitleSize = 22.f;
constexpr float kAboutTitleHeight = 28.f;
constexpr float kAboutLineHeight = 17.f;

// Only the "Fechar" button; the dialog stays open until it is clicked.
bool show_close_row(FormContext& ctx) { return end_form(ctx, {"", false, "Fechar"}, {}); }

// A wrap position of 0 wraps at the right edge of the content area. Passing both ends of the text
// means it need not end in a null.
void wrapped_label(std::string_view text) {
    ImGui::PushTextWrapPos(0.f);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
}

// One line of text that can be selected and copied: a read-only field without a frame.
void selectable_line(const char* id, std::string text, float width) {
    ImGui::PushStyleColor(ImGuiCol_FrameBg, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {0.f, kLineFramePadding});
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.f);
    ImGui::SetNextItemWidth(width);
    // InputText wants a writable, null-terminated buffer and its full size, hence the text by
    // value and the extra 1. The buffer need only last for this call, as the field is read-only.
    ImGui::InputText(id, text.data(), text.size() + 1, ImGuiInputTextFlags_ReadOnly);
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
}

// The text broken into lines at its line feeds and, between words, at the width (current font).
std::vector<std::string_view> wrap_lines(std::string_view text, float width) {
    // The lines point into text, so the caller must keep that string alive while using them.
    std::vector<std::string_view> lines;
    ImFont* font = ImGui::GetFont();
    const float scale = ImGui::GetFontSize() / font->FontSize;
    for (std::string_view paragraph : text_viewer_rows(text)) {
        const char* at = paragraph.data();
        const char* end = at + paragraph.size();
        // The body runs at least once, so an empty paragraph still produces one empty line and
        // blank lines are preserved.
        do {
            const char* cut = font->CalcWordWrapPositionA(scale, at, end, width);
            // If not even one character fits, the wrap position does not move. Taking at least one
            // byte guarantees progress; otherwise a very narrow width would loop forever.
            if (cut <= at) cut = std::min(end, at + 1);
            lines.emplace_back(at, static_cast<std::size_t>(cut - at));
            // The spaces at a break are skipped next, so "alpha beta" broken after the first word
            // gives "alpha" and "beta" without a leading space.
            at = cut;
            while (at < end && *at == ' ') ++at;
        } while (at < end);
    }
    return lines;
}

// A line of text centred in the available width, painted in the given font.
void centred_line(std::string_view text, const paint::FontSpec& font, float height) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    paint_centered_text(ImGui::GetWindowDrawList(), at.x + width * 0.5f, at.y + height * 0.5f, text, font, kText);
    // Painting alone takes no room in the layout. The Dummy reserves it, at least as wide as the
    // text, so that the content size accounts for a long line.
    ImGui::Dummy({std::max(width, text_width(text, font)), height});
}

}  // namespace

// Splits at line feeds and always returns at least one row: "a\nb\n" gives "a", "b" and an empty
// row, and empty text gives one empty row. The rows are views into text.
std::vector<std::string_view> text_viewer_rows(std::string_view text) {
    std::vector<std::string_view> rows;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            rows.push_back(text.substr(start));
            return rows;
        }
        rows.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::vector<std::filesystem::path> list_public_key_files(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> keys;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error), end;
    // A folder that does not exist or cannot be opened gives an empty list, not an exception.
    if (error) return keys;
    for (; it != end; it.increment(error)) {
        // A failed step ends the scan and keeps the keys found so far.
        if (error) break;
        const std::string name = it->path().filename().string();
        const auto dot = name.rfind('.');
        // Only the part after the last dot counts, and in lower case: "id_ed25519.pub" is taken,
        // while "id.pub.old" and a file named just ".pub" are passed over.
        if (dot == std::string::npos || dot == 0 || name.compare(dot + 1, std::string::npos, "pub") != 0) continue;
        keys.push_back(it->path());
    }
    // Directory order is unspecified; sorting keeps the rows in place, since the list is read
    // again in each frame.
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool draw(Dialog::Confirm& form, FormContext& ctx) {
    wrapped_label(form.message);
    // The form keeps its pending action and a clone is queued. The pointer must be set by the time
    // the button is pressed.
    return end_form(ctx, {form.button}, [&] { return clone_action(*form.pending); });
}

bool draw(Dialog::Message& form, FormContext& ctx) {
    // Messages can quote git's output, remote addresses included.
    const std::string text = redact_credentials(form.text);
    // Room for a scrollbar is taken off before wrapping, so the lines still fit once the child
    // scrolls. The lower bound of 1 keeps the wrap width positive.
    const float wrap = std::max(1.f, ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ScrollbarSize);
    const auto lines = wrap_lines(text, wrap);
    // This must equal the height of a selectable line: font size plus the padding above and below.
    // At a font size of 13 both are 15, so 24 lines fill the greatest height of 360 before
    // scrolling begins.
    const float pitch = ImGui::GetFontSize() + kMessageLineGap;
    const float content = static_cast<float>(lines.size()) * pitch;
    ImGui::BeginChild("message-text", {0.f, std::min(content, kMessageMaxHeight)}, false);
    // Without this, item spacing would come between the lines and the content would be taller than
    // computed.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0.f});
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        selectable_line("##line", std::string(lines[i]), wrap);
        ImGui::PopID();
    }
    ImGui::PopStyleVar();
    ImGui::EndChild();
    return show_close_row(ctx);
}

bool draw(Dialog::TextViewer& form, FormContext& ctx) {
    const auto rows = text_viewer_rows(form.text);
    const float pitch = kViewerRowHeight + ImGui::GetStyle().ItemSpacing.y;
    // On a display 1080 high the rows get 860. On a very low one at least a single row remains.
    const float height = std::max(pitch, ImGui::GetIO().DisplaySize.y - kViewerScreenRoom);
    ImGui::BeginChild("text-viewer-rows", {0.f, height}, false, ImGuiWindowFlags_HorizontalScrollbar);
    ImFont* code = shell::imgui_font(text_style_font(TextStyle::Monospace));
    if (code) ImGui::PushFont(code);
    // Only the rows in view are laid out; the scroll range covers all of them.
    const float top = ImGui::GetScrollY();
    const float view = ImGui::GetWindowHeight();
    // With a pitch of 18 and a scroll of 180, row 10 is the first one drawn. For a view 360 high,
    // last becomes 540 / 18 + 1 = 31, so rows 10 to 30 are drawn; the extra one covers a row only
    // partly in view. Both ends are capped at the row count.
    const std::size_t first = std::min(rows.size(), static_cast<std::size_t>(std::max(0.f, top / pitch)));
    const std::size_t last = std::min(rows.size(), static_cast<std::size_t>((top + view) / pitch) + 1);
    for (std::size_t i = first; i < last; ++i) {
        // Rows are placed by index rather than by flow, since those above the view are not
        // submitted.
        ImGui::SetCursorPos({0.f, static_cast<float>(i) * pitch});
        ImGui::PushID(static_cast<int>(i));
        // A row never holds a line feed, so masking it alone masks the whole text.
        const std::string line = redact_credentials(rows[i]);
        // The field is as wide as its own text, so long rows extend the horizontal scroll range
        // instead of scrolling inside the field.
        selectable_line("##row", line, ImGui::CalcTextSize(line.c_str()).x + kViewerRowSlack);
        ImGui::PopID();
    }
    if (code) ImGui::PopFont();
    // Moves the content's end below the last row; otherwise the scroll range would cover just the
    // rows drawn in this frame.
    ImGui::SetCursorPos({0.f, static_cast<float>(rows.size()) * pitch});
    ImGui::EndChild();
    return show_close_row(ctx);
}

bool draw(Dialog::About&, FormContext& ctx) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ShapeList mark;
    const float left = at.x + (width - kAboutMarkSize) * 0.5f;
    paint_app_mark(mark, {{left, at.y}, {left + kAboutMarkSize, at.y + kAboutMarkSize}}, true);
    add_shapes(ImGui::GetWindowDrawList(), mark);
    // The mark goes straight into the draw list, so its space has to be reserved separately.
    ImGui::Dummy({std::max(width, kAboutMarkSize), kAboutMarkSize});
    add_gap(kShortGap);
    const paint::FontSpec body = text_style_font(TextStyle::Body);
    centred_line("Quorvane", bold_font(kAboutTitleSize), kAboutTitleHeight);
    centred_line("Versão 0.1.0", body, kAboutLineHeight);
    add_gap(kShortGap);
    centred_line("Um jeito visual de trabalhar com Git no Windows e no Linux.", body, kAboutLineHeight);
    centred_line("Usa o Git instalado no seu computador.", body, kAboutLineHeight);
    return show_close_row(ctx);
}

bool draw(Dialog::SshKeys&, FormContext& ctx) {
    // Read again every frame, so keys made meanwhile in a terminal show up.
    std::optional<std::filesystem::path> folder;
    // Without a profile folder the list is empty and the terminal button below does not appear.
    if (auto profile = platform::user_profile_folder()) folder = *profile / ".ssh";
    const auto keys = folder ? list_public_key_files(*folder) : std::vector<std::filesystem::path>{};
    if (keys.empty()) ImGui::TextUnformatted("Nenhuma chave encontrada na pasta .ssh.");
    for (const auto& key : keys) {
        // The copy buttons share one label, so each row needs an id of its own.
        ImGui::PushID(key.c_str());
        begin_form_row(std::nullopt);
        const std::string name = decode_utf8_lossy(key.filename().string());
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(name.c_str());
        const char* label = "Copiar chave pública";
        const float button = ImGui::CalcTextSize(label).x + ImGui::GetStyle().FramePadding.x * 2;
        ImGui::SameLine();
        const float right = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
        // The button sits at the right edge, but never further left than the end of the name, so a
        // long name pushes it along instead of being covered.
        ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), right - button));
        if (ImGui::Button(label)) {
            // The file is read only on a click. A read error or content that is not UTF-8 queues
            // an error message; otherwise the key is copied without surrounding whitespace, such
            // as a final line feed.
            auto bytes = platform::read_file(key);
            if (!bytes)
                ctx.actions.push_back(Action::ShowError{bytes.error()});
            else if (!is_valid_utf8(*bytes))
                ctx.actions.push_back(Action::ShowError{platform::os_error_text(EILSEQ)});
            else
                ctx.actions.push_back(Action::CopyText{std::string(trim_whitespace(*bytes))});
        }
        end_form_row();
        ImGui::PopID();
    }
    add_gap(kSectionGap);
    wrapped_label("Para criar uma chave, abra o terminal nessa pasta e digite:  ssh-keygen -t ed25519");
    std::error_code error;
    // The overload with an error code reports a failed lookup as false instead of throwing.
    if (folder && std::filesystem::is_directory(*folder, error)) {
        if (ImGui::Button("Abrir terminal na pasta das chaves")) ctx.actions.push_back(Action::OpenTerminal{*folder});
    }
    return show_close_row(ctx);
}

// The account window draws its own content, and its result is passed on unchanged as the stay-open
// answer. The editor pointer must be set.
bool draw(Dialog::AccountEditor& form, FormContext& ctx) { return show_account_editor(*form.editor, ctx.actions); }

bool draw(Dialog::Accounts& form, FormContext& ctx) { return show_accounts_manager(form.removal, ctx.config, ctx.actions); }

}  // namespace quorvane::ui
