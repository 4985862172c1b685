// The options window, the global git identity and the hosting-service accounts. Secrets go only
// to git's credential store and this run's token cache; they are never logged or shown.
#include <algorithm>

#include "app/app.h"
#include "app/perform.h"
#include "engine/runner.h"
#include "model/dialog_constructors.h"
#include "platform/known_folders.h"
#include "model/tabs.h"
#include "remote/token_store.h"
#include "ui/sources/remote_panel.h"

namespace quorvane {

namespace {

// Sets the global key, or removes it for an empty value; git's error through the error dialog.
void write_global_identity(App& app, const std::filesystem::path& folder, const std::string& key,
                           const std::optional<std::string>& value) {
    if (!value) return;
    std::vector<std::string> args = {"config", "--global"};
    if (value->empty()) {
        args.insert(args.end(), {"--unset", key});
    } else {
        args.insert(args.end(), {key, *value});
    }
    auto done = run_git_capture(folder, args);
    // "--unset" of a key that is not set ends with an error and says nothing: there was nothing to remove.
    if (!done && !(value->empty() && done.error().empty())) show_error(app, done.error());
}

std::string secret_not_kept_text() {
    return "Este computador não tem um cofre de senhas configurado no Git, então o token vale só até fechar o "
           "programa, e o Git poderá pedi-lo ao clonar ou enviar.\n\nNo Linux, instale e ative um auxiliar de "
           "credenciais (por exemplo, o do libsecret ou o Git Credential Manager).";
}

}  // namespace

void perform(App& app, Action::OpenOptions&) { app.dialog = new_options_dialog(); }

void perform(App& app, Action::SaveOptions& action) {
    const auto folder = platform::temporary_folder().value_or(std::filesystem::path("."));
    write_global_identity(app, folder, "user.name", action.user_name);
    write_global_identity(app, folder, "user.email", action.user_email);
    save_preferences(app);
    handle_action(app, Action::Refresh{});
}

void perform(App& app, Action::SaveAccount& action) {
    const Account& account = action.account;
    const AccountKey new_key = format_account_key(account);
    const std::optional<AccountKey> old_key =
        action.edited ? std::optional<AccountKey>(format_account_key(*action.edited)) : std::nullopt;

    // A blank token keeps the secret that the edited account had.
    std::optional<std::string> secret;
    if (!action.token.empty())
        secret = action.token;
    else if (action.edited)
        secret = credential_fill(*action.edited);
    const bool has_secret = secret && !secret->empty();

    bool kept = true;
    if (has_secret && account.auth != AuthKind::Public) kept = credential_approve(account, *secret);

    if (old_key) forget_account_listings(app.remote_listings, *old_key);
    forget_account_listings(app.remote_listings, new_key);
    if (has_secret) cache_account_token(app.remote_listings, account, *secret);

    auto& accounts = app.config.accounts;
    const auto matches = [&](const Account& entry) {
        const AccountKey key = format_account_key(entry);
        return key == new_key || (old_key && key == *old_key);
    };
    const auto first = std::find_if(accounts.begin(), accounts.end(), matches);
    // The position among the entries that stay: every match lies at or after the first one.
    const auto position = static_cast<std::size_t>(first - accounts.begin());
    accounts.erase(std::remove_if(accounts.begin(), accounts.end(), matches), accounts.end());
    accounts.insert(accounts.begin() + static_cast<std::ptrdiff_t>(std::min(position, accounts.size())), account);

    for (Tab& tab : app.tabs)
        if (NewTabPage* page = as_new_tab_page(tab)) ui::select_panel_account(page->remote, new_key);

    save_preferences(app);
    if (!kept) app.dialog = Dialog{Dialog::Message{"Senha não guardada", secret_not_kept_text()}};
}

void perform(App& app, Action::RemoveAccount& action) {
    const AccountKey key = format_account_key(action.account);
    auto& accounts = app.config.accounts;
    accounts.erase(std::remove_if(accounts.begin(), accounts.end(),
                                  [&](const Account& entry) { return format_account_key(entry) == key; }),
                   accounts.end());
    if (action.erase_token) credential_reject(action.account);
    forget_account_listings(app.remote_listings, key);
    save_preferences(app);
}

void perform(App& app, Action::CheckAccount& action) {
    app.account_check = make_account_check_slot();
    start_account_check(std::move(action.typed_token), std::move(action.account), std::move(action.edited),
                        app.account_check, app.request_repaint);
}

void perform(App& app, Action::LoadRepoOwners& action) {
    (void)start_owners_job(app.remote_listings, app.request_repaint, action.account);
}

void perform(App& app, Action::LoadRepoPage& action) {
    request_repo_page(app.remote_listings, app.request_repaint, action.account, action.key);
}

void perform(App& app, Action::CancelRepoListing& action) { cancel_repo_listing(app.remote_listings, action.key); }

void perform(App& app, Action::ClearAccountListings& action) {
    clear_account_listings(app.remote_listings, action.account_key);
}

void take_hosting_answers(App& app) {
    take_listing_answers(app.remote_listings);
    if (!app.account_check) return;
    auto result = take_account_check_result(app.account_check);
    if (!result) return;
    app.account_check.reset();
    // The answer is for the editor that asked, when it is still open.
    if (app.dialog)
        if (auto* form = std::get_if<Dialog::AccountEditor>(&app.dialog->kind))
            if (form->editor->checking) finish_editor_check(*form->editor, std::move(*result));
}

}  // namespace quorvane
