#pragma once
// Small pieces of the branch, merge and stash forms: wrapping texts, the hint under a field that
// keeps OK disabled, a label row and check boxes whose text is data (a branch name or a path).
#include <string>
#include <string_view>
#include <vector>

#include "ui/dialogs/forms.h"
#include "ui/kit/style.h"

namespace quorvane::ui {

// The snapshot's current branch, empty on a detached HEAD or without a snapshot; the lists of
// the forms leave it out by this text (not by "(fora de um ramo)").
std::string head_branch_name(const FormContext& ctx);
// The snapshot's local branches and then `more` (names such as tags or remote branches; their
// "/HEAD" entries left out), all without the current branch's name.
std::vector<std::string> names_besides_head(const FormContext& ctx, const std::vector<std::string>& more);

// A paragraph wrapped at the available width.
void show_wrapped_text(std::string_view text, paint::Srgba8 colour = kText);
// Why OK is disabled, in the weak text colour; under the fields of the form rows unless
// `in_field_column` is false.
void show_form_hint(std::string_view text, bool in_field_column = true);

// git reads a name or revision that begins with "-" as an option wherever it is not placed after
// "--" or written as a full ref name; the forms refuse such a text and say why.
inline constexpr std::string_view kLeadingDashRefusal =
    "Nomes que começam com \"-\" não são aceitos: o Git os leria como uma opção.";
// Shows the refusal when text begins with "-"; true when it did.
bool show_leading_dash_refusal(std::string_view text, bool in_field_column = true);
// Shows why git refuses a branch name that is not empty and does not begin with "-" (the
// refusal above covers that); true when it did.
bool show_branch_name_refusal(const std::string& name, bool in_field_column = true);

// A form row: the label cell, then text as a label.
void show_label_row(std::string_view label, std::string_view text);
// A form row with an empty label cell and a check box.
void show_check_row(const char* label, bool& value);
// A check box followed by text shown as it is ("##" and "%" included); a click on either toggles.
void show_data_checkbox(std::string_view text, bool& value);

}  // namespace quorvane::ui
