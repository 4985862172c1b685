#include "model/account_editor.h"

namespace quorvane {

AccountEditorState account_editor_new(const std::optional<Account>& account) {
    AccountEditorState state;
    if (!account) {
        state.url = std::string(bitbucket_web_base);
        return state;
    }
    state.url = account->url;
    state.username = account->username;
    state.existing = account;
    state.ssh = account->ssh;
    state.auth = account->auth;
    state.service = account->service;
    return state;
}

}  // namespace quorvane
