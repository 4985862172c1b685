#pragma once
// The forms of the dialog kinds: one draw overload per kind, called by the dialog window inside
// its frame, and the widgets and predicates that several forms share.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/action.h"
#include "model/config.h"
#include "model/dialog.h"
#include "model/repo_tab.h"
#include "ui/kit/icons.h"

namespace quorvane::ui {

// What a form sees in one frame.
struct FormContext {
    const Dialog& dialog;            // the whole dialog, for remember_dialog_options
    RepoTab* tab = nullptr;          // the active repository tab; never null for the kinds that need one
    Config& config;
    std::vector<Action>& actions;    // the frame's action list
    std::vector<std::string> remote_names;  // from the snapshot's refs; empty without one
    std::string current_branch;             // "(fora de um ramo)" without one
};

// The context the dialog window gives a form: the remotes and the current branch from the tab's
// snapshot when there is one.
FormContext make_form_context(const Dialog& dialog, RepoTab* tab, Config& config, std::vector<Action>& actions);

// Each answers true while the dialog stays open. The kinds that need a repository are only drawn
// with ctx.tab set.
bool draw(Dialog::Pull& form, FormContext& ctx);
bool draw(Dialog::Push& form, FormContext& ctx);
bool draw(Dialog::Fetch& form, FormContext& ctx);
bool draw(Dialog::Branch& form, FormContext& ctx);
bool draw(Dialog::RenameBranch& form, FormContext& ctx);
bool draw(Dialog::Merge& form, FormContext& ctx);
bool draw(Dialog::Rebase& form, FormContext& ctx);
bool draw(Dialog::CheckoutCommit& form, FormContext& ctx);
bool draw(Dialog::TrackRemoteBranch& form, FormContext& ctx);
bool draw(Dialog::Stash& form, FormContext& ctx);
bool draw(Dialog::ApplyStash& form, FormContext& ctx);
bool draw(Dialog::Discard& form, FormContext& ctx);
bool draw(Dialog::Tag& form, FormContext& ctx);
bool draw(Dialog::ResetBranch& form, FormContext& ctx);
bool draw(Dialog::RevertOrCherryPick& form, FormContext& ctx);
bool draw(Dialog::IgnoreFiles& form, FormContext& ctx);
bool draw(Dialog::EditRemote& form, FormContext& ctx);
bool draw(Dialog::GitFlow& form, FormContext& ctx);
bool draw(Dialog::Options& form, FormContext& ctx);
bool draw(Dialog::RepositorySettings& form, FormContext& ctx);
bool draw(Dialog::Confirm& form, FormContext& ctx);
bool draw(Dialog::TextViewer& form, FormContext& ctx);
bool draw(Dialog::Message& form, FormContext& ctx);
bool draw(Dialog::About& form, FormContext& ctx);
bool draw(Dialog::AccountEditor& form, FormContext& ctx);
bool draw(Dialog::Accounts& form, FormContext& ctx);
bool draw(Dialog::CheckoutRef& form, FormContext& ctx);
bool draw(Dialog::AddSubmodule& form, FormContext& ctx);
bool draw(Dialog::NewWorktree& form, FormContext& ctx);
bool draw(Dialog::SshKeys& form, FormContext& ctx);

// The form of the dialog's own kind.
bool draw_form(Dialog& dialog, FormContext& ctx);

// --- The common ending of a form ------------------------------------------------------------------

// What the OK row was told in a frame: Cancel clicked; OK clicked, or Enter pressed while OK is
// enabled; neither.
enum class FormAnswer : std::uint8_t { Cancel, Ok, None };

// The OK row. An empty ok_label shows no OK button (and Enter does nothing).
FormAnswer show_dialog_buttons(std::string_view ok_label, bool ok_enabled, std::string_view cancel_label);

// Applies the answer of the OK row: None keeps the dialog open and drops `prepared`; Cancel closes
// it; Ok appends Action::SaveConfig when the dialog remembered a choice, then `prepared`, and
// closes it.
bool finish_form(FormContext& ctx, FormAnswer answer, std::vector<Action> prepared);

// The OK row of a form: an empty ok_label shows only the cancel button.
struct FormButtons {
    std::string_view ok_label;
    bool ok_enabled = true;
    std::string_view cancel_label = "Cancelar";
};

// The action OK asks for; none closes the dialog without one.
using PrepareOk = std::function<std::optional<Action>()>;

// Every form ends with this: the OK row, then its answer applied as finish_form applies it, with
// the action `prepare` makes. `prepare` runs only in the frame OK is chosen (never while OK is
// disabled); it may be empty when OK asks for nothing. True while the dialog stays open.
bool end_form(FormContext& ctx, const FormButtons& buttons, const PrepareOk& prepare);

// Copies the dialog's remembered choices into the configuration; true when it copied one.
bool remember_dialog_options(const Dialog& dialog, Config& config);

// The Action::RunGit of a dialog: its commands run in order in the tab's folder as the one job.
Action make_dialog_run_git(const RepoTab& tab, std::string_view title, std::vector<std::vector<std::string>> commands);

// --- Form widgets ------------------------------------------------------------------------------

// The first text field drawn after give_next_field_the_keyboard(true) takes the keyboard: each
// field calls take_keyboard_if_first() just before its toolkit text field. False drops the wish.
void give_next_field_the_keyboard(bool give);
void take_keyboard_if_first();

// Vertical space of `points` between the item before and the next one.
void add_gap(float points);

// The toolkit's separator with the room's spacing around its line.
void show_form_separator();

inline constexpr float kFormLabelWidth = 150.f;
// The label cells of one window are as wide as its widest label, at least kFormLabelWidth (the
// interface's font sets some labels wider); a wider label widens them from the next frame on.
float form_label_column();
inline constexpr float kFormLabelHeight = 21.f;

// Starts a form row (as wide as the available width, as tall as the interaction height) and, when
// label is given, its 150 x 21 label cell, right-aligned; an empty label gives an empty cell.
// Every begin_form_row is closed by end_form_row.
void begin_form_row(std::optional<std::string_view> label);
void end_form_row();

// A form row with the label cell and a one-line text field over text taking the rest of the row.
// The id of the field comes from the label.
bool show_labelled_text_row(std::string_view label, std::string& text);
// "Ponto de partida:" with "Versão atual" / "Outro commit:" and the commit field.
void show_start_point(bool& from_other_commit, std::string& commit);
// A 230-point combo showing `selected`; choosing an option copies it into `selected`.
bool show_pick_combo(std::string_view id, std::string& selected, std::span<const std::string> options);
struct TabChoice {
    std::string_view label;
    IconKind icon;
};
// Two 170 x 54 click areas side by side, then a separator; `selected` is 0 or 1.
void show_two_tabs(std::uint8_t& selected, const TabChoice& first, const TabChoice& second);
// The same over a form's enum of its two tabs, whose values are the tabs' positions.
template <typename Tab>
void show_two_tabs(Tab& selected, const TabChoice& first, const TabChoice& second) {
    auto position = static_cast<std::uint8_t>(selected);
    show_two_tabs(position, first, second);
    selected = static_cast<Tab>(position);
}

// The first 7 characters of a full 40-digit hexadecimal id; any other text unchanged.
std::string make_short_commit_id(std::string_view text);

// --- Information dialogs -------------------------------------------------------------------------

// The rows of the text viewer: the text cut at every line feed (a final line feed gives a last,
// empty row; a carriage return stays in its row).
std::vector<std::string_view> text_viewer_rows(std::string_view text);

// The public keys in a folder: entries whose name has the extension "pub" (after a '.' that is not
// the name's first character; exact case), in path order. A folder that cannot be listed gives none.
std::vector<std::filesystem::path> list_public_key_files(const std::filesystem::path& folder);

// --- Predicates and lookups ----------------------------------------------------------------------

bool has_conflicted_entry(std::span<const DiscardEntry> entries);
bool all_conflicts_chosen(std::span<const DiscardEntry> entries);
std::optional<GitFlowKind> match_git_flow_prefix(const Dialog::GitFlow& dialog, std::string_view branch);
bool has_invalid_push_target(std::span<const PushBranchItem> items);
bool has_local_branch(const RepoTab& tab, std::string_view name);
std::optional<Remote> find_remote_by_name(std::span<const Remote> remotes, std::string_view name);

}  // namespace quorvane::ui
