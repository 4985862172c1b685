/*
 * Gives the forms their branch lists, read from the tab's snapshot, and the small rows and hints
 * they are built from. The two refusal functions draw a hint and also return whether they did, so
 * a form can disable OK by the same test that explains it.
 */
#include "ui/dialogs/form_parts.h"
#include "ui/kit/check_box.h"

#include <imgui.h>

#include "engine/args.h"


namespace quorvane::ui {

std::string head_branch_name(const FormContext& ctx) {
    if (!ctx.tab || !ctx.tab->snapshot) return {};
    return ctx.tab->snapshot->refs.head_branch.value_or("");
}

std::vector<std::string> names_besides_head(const FormContext& ctx, const std::vector<std::string>& more) {
    std::vector<std::string> names;
    if (!ctx.tab || !ctx.tab->snapshot) return names;
    const std::string head = head_branch_name(ctx);
    // With a detached HEAD the name is empty and equals no branch, so the whole list stays. Local
    // branches come first and duplicates in `more` are kept.
    for (const auto& branch : ctx.tab->snapshot->refs.local_branches)
        if (branch.name != head) names.push_back(branch.name);
    for (const auto& name : more)
        if (!name.ends_with("/HEAD") && name != head) names.push_back(name);
    return names;
}

void show_wrapped_text(std::string_view text, paint::Srgba8 colour) {
    ImGui::PushStyleColor(ImGuiCol_Text, toolkit_colour(colour));
    // Zero wraps at the right edge of the window's content.
    ImGui::PushTextWrapPos(0.f);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

void show_form_hint(std::string_view text, bool in_field_column) {
    const float indent = in_field_column ? form_label_column() + ImGui::GetStyle().ItemSpacing.x : 0.f;
    // The toolkit reads an indent of zero as its default step, so the call is skipped rather than
    // made with 0.
    if (indent > 0.f) ImGui::Indent(indent);
    show_wrapped_text(text, kTextMuted);
    if (indent > 0.f) ImGui::Unindent(indent);
}

bool show_leading_dash_refusal(std::string_view text, bool in_field_column) {
    if (!text.starts_with('-')) return false;
    show_form_hint(kLeadingDashRefusal, in_field_column);
    return true;
}

bool show_branch_name_refusal(const std::string& name, bool in_field_column) {
    // An empty name gets no hint, and a leading dash is left to show_leading_dash_refusal so that
    // two hints don't appear.
    if (name.empty() || name.starts_with('-')) return false;
    const auto refusal = branch_name_refusal(name);
    if (refusal) show_form_hint(*refusal, in_field_column);
    return refusal.has_value();
}

void show_label_row(std::string_view label, std::string_view text) {
    begin_form_row(label);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    end_form_row();
}

void show_check_row(const char* label, bool& value) {
    begin_form_row("");
    check_box(label, &value);
    end_form_row();
}

void show_data_checkbox(std::string_view text, bool& value) {
    // The id is the same in each call, so several of these in one window need a pushed id each.
    check_box("##data", &value);
    ImGui::SameLine(0.f, ImGui::GetStyle().ItemInnerSpacing.x);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    // The text is a separate item, so its click has to flip the value here.
    if (ImGui::IsItemClicked()) value = !value;
}

}  // namespace quorvane::ui
