#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "app/test_app.h"
#include "engine/runner.h"
#include "fixtures/git_repo.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"
#include "model/account_editor.h"
#include "remote/credential_helper.h"
#include "remote/fake_curl.h"
#include "remote/token_store.h"

namespace quorvane {
namespace {

using testing::TestApp;
using testing::CredentialConfig;
using testing::FakeCurl;
using testing::GitRepo;
using testing::ScopedEnv;
using testing::ScriptedHelper;
using testing::TempDir;

Account account_of(std::string user, ServiceKind service = ServiceKind::GitHub) {
    const std::string url = service == ServiceKind::GitLab ? "https://gitlab.com/" : "https://github.com/";
    return {service, url, false, AuthKind::Token, std::move(user)};
}

// The global git configuration of the test, in a file of its own.
struct GlobalConfig {
    TempDir dir;
    bool prepared = [] {
        testing::isolate_git_environment();
        return true;
    }();
    ScopedEnv global{"GIT_CONFIG_GLOBAL", (dir / "gitconfig").c_str()};

    std::string get(const std::string& key) const {
        return read_git_config(dir.path(), key);
    }
};

TEST(SettingsActions, SaveOptionsWritesAndUnsetsTheGlobalIdentity) {
    GitRepo repo;
    repo.commit("one");
    GlobalConfig global;
    global.dir.write("gitconfig", "[user]\n\tname = Old Name\n\temail = old@example.com\n");
    TestApp app;
    RepoTab& tab = app.open(repo.path());

    // Only the e-mail given: the name stays; the configuration is saved and the tab reloads.
    handle_action(*app, Action::SaveOptions{std::nullopt, "new@example.com"});
    EXPECT_EQ(global.get("user.email"), "new@example.com");
    EXPECT_EQ(global.get("user.name"), "Old Name");
    EXPECT_FALSE(app->dialog);
    EXPECT_TRUE(std::filesystem::exists(app.config_dir / "config.json"));
    EXPECT_TRUE(tab.loading());

    // An emptied name is removed; removing it again is no error.
    handle_action(*app, Action::SaveOptions{"", std::nullopt});
    EXPECT_EQ(global.get("user.name"), "");
    EXPECT_EQ(global.get("user.email"), "new@example.com");
    handle_action(*app, Action::SaveOptions{"", std::nullopt});
    EXPECT_FALSE(app->dialog);

    // A value that looks like an option is stored as the value.
    handle_action(*app, Action::SaveOptions{"--unset", std::nullopt});
    EXPECT_EQ(global.get("user.name"), "--unset");

    // A global configuration git cannot write: its error, and the other pair is still done.
    std::filesystem::remove(global.dir / "gitconfig");
    std::filesystem::create_directory(global.dir / "gitconfig");
    handle_action(*app, Action::SaveOptions{"Ana", "ana@example.com"});
    ASSERT_TRUE(app.titled_message());
    EXPECT_EQ(app.titled_message()->first, "Algo não deu certo");
    for (int i = 0; i < 3000 && tab.loading(); ++i) {
        poll_tab_loader(tab, [] {}, app->config);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST(SettingsActions, OpenOptionsOpensTheOptionsDialog) {
    TestApp app;
    app->dialog = Dialog{Dialog::About{}};
    handle_action(*app, Action::OpenOptions{});
    ASSERT_TRUE(app->dialog);
    EXPECT_TRUE(std::holds_alternative<Dialog::Options>(app->dialog->kind));
}

TEST(SettingsActions, SaveAccountStoresTheTokenAndKeepsThePlace) {
    TempDir store;
    CredentialConfig credentials("store --file " + (store / "credentials").string());
    TestApp app;
    const Account ana = account_of("ana"), bia = account_of("bia");
    const Account first = account_of("zed", ServiceKind::GitLab), last = account_of("yan", ServiceKind::GitLab);
    app->config.accounts = {first};

    handle_action(*app, Action::SaveAccount{ana, "tok-1", std::nullopt});
    app->config.accounts.push_back(last);
    EXPECT_EQ(app->config.accounts, (std::vector<Account>{first, ana, last}));
    EXPECT_EQ(credential_fill(ana), "tok-1");
    EXPECT_EQ(app->remote_listings.tokens.at(format_account_key(ana)), "tok-1");
    EXPECT_FALSE(app->dialog);
    EXPECT_TRUE(std::filesystem::exists(app.config_dir / "config.json"));
    EXPECT_NE(store.read("credentials").find("tok-1"), std::string::npos);
    EXPECT_EQ(app.config_dir.read("config.json").find("tok-1"), std::string::npos);

    // A new username without a new token: same place, the stored token moves along, the old
    // key's cache is gone.
    handle_action(*app, Action::SaveAccount{bia, "", ana});
    EXPECT_EQ(app->config.accounts, (std::vector<Account>{first, bia, last}));
    EXPECT_EQ(credential_fill(bia), "tok-1");
    EXPECT_EQ(app->remote_listings.tokens.count(format_account_key(ana)), 0u);
    EXPECT_EQ(app->remote_listings.tokens.at(format_account_key(bia)), "tok-1");

    // Saved again: listed once.
    handle_action(*app, Action::SaveAccount{bia, "tok-2", std::nullopt});
    EXPECT_EQ(app->config.accounts, (std::vector<Account>{first, bia, last}));
    EXPECT_EQ(credential_fill(bia), "tok-2");
}

TEST(SettingsActions, SaveAccountWithoutACredentialStore) {
    CredentialConfig no_store("");
    TestApp app;
    const Account ana = account_of("ana");
    handle_action(*app, Action::SaveAccount{ana, "tok-1", std::nullopt});
    EXPECT_EQ(app->config.accounts, std::vector<Account>{ana});
    EXPECT_EQ(app->remote_listings.tokens.at(format_account_key(ana)), "tok-1");  // usable for this run
    ASSERT_TRUE(app.titled_message());
    EXPECT_EQ(app.titled_message()->first, "Senha não guardada");
    EXPECT_EQ(app.titled_message()->second.find("tok-1"), std::string::npos);
}

TEST(SettingsActions, PublicAccountStoresNoCredential) {
    ScriptedHelper helper;
    TestApp app;
    Account open = account_of("ana");
    open.auth = AuthKind::Public;
    handle_action(*app, Action::SaveAccount{open, "", std::nullopt});
    EXPECT_EQ(app->config.accounts, std::vector<Account>{open});
    EXPECT_TRUE(helper.calls().empty());
    EXPECT_FALSE(app->dialog);
}

TEST(SettingsActions, RemoveAccountWithAndWithoutErasingTheToken) {
    TempDir store;
    CredentialConfig credentials("store --file " + (store / "credentials").string());
    TestApp app;
    const Account ana = account_of("ana"), bia = account_of("bia");
    handle_action(*app, Action::SaveAccount{ana, "tok-a", std::nullopt});
    handle_action(*app, Action::SaveAccount{bia, "tok-b", std::nullopt});

    handle_action(*app, Action::RemoveAccount{ana, false});
    EXPECT_EQ(app->config.accounts, std::vector<Account>{bia});
    EXPECT_EQ(credential_fill(ana), "tok-a");  // still in git's store
    EXPECT_EQ(app->remote_listings.tokens.count(format_account_key(ana)), 0u);

    handle_action(*app, Action::RemoveAccount{bia, true});
    EXPECT_TRUE(app->config.accounts.empty());
    EXPECT_EQ(credential_fill(bia), std::nullopt);
    EXPECT_EQ(credential_fill(ana), "tok-a");
    EXPECT_EQ(app->remote_listings.tokens.count(format_account_key(bia)), 0u);
}

// Frames of the App's hosting step until `done` holds.
template <class Done>
bool take_answers_until(App& app, Done done) {
    for (int i = 0; i < 3000 && !done(); ++i) {
        take_hosting_answers(app);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

TEST(SettingsActions, TheAccountCheckAnswersTheEditorThatAskedForIt) {
    FakeCurl curl;
    curl.respond("https://api.github.com/user", R"({"login":"ana-srv"})");
    TestApp app;
    AccountEditorState editor = account_editor_new(std::nullopt);
    choose_editor_service(editor, ServiceKind::GitHub);
    editor.token = " tok ";
    auto check = begin_editor_check(editor);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->typed_token, "tok");
    app->dialog = Dialog{Dialog::AccountEditor{editor}};
    handle_action(*app, Action::CheckAccount{check->typed_token, check->account, check->edited});
    AccountEditorState& open = *std::get<Dialog::AccountEditor>(app->dialog->kind).editor;
    ASSERT_TRUE(take_answers_until(*app, [&] { return !open.checking; }));
    EXPECT_EQ(open.error, std::nullopt);
    EXPECT_EQ(open.username, "ana-srv");
    EXPECT_TRUE(editor_ready_account(open));
    EXPECT_FALSE(app->account_check);

    // An answer for an editor closed meanwhile is dropped.
    handle_action(*app, Action::CheckAccount{check->typed_token, check->account, check->edited});
    app->dialog.reset();
    ASSERT_TRUE(take_answers_until(*app, [&] { return !app->account_check; }));
    EXPECT_FALSE(app->dialog);
}

TEST(SettingsActions, ListingRequestsRunInTheAppAndTheirAnswersArriveThere) {
    FakeCurl curl;
    const std::string first = "https://api.github.com/users/ana/repos?per_page=100&page=1&sort=full_name";
    curl.respond(first, R"([{"name":"alpha","full_name":"ana/alpha","clone_url":"https://github.com/ana/alpha.git",)"
                        R"("ssh_url":"","html_url":"https://github.com/ana/alpha","private":false}])");
    TestApp app;
    const Account account{ServiceKind::GitHub, "https://github.com/", false, AuthKind::Public, "ana"};
    const ListingKey key{format_account_key(account), std::nullopt, false};
    handle_action(*app, Action::LoadRepoPage{account, key});
    ASSERT_EQ(app->remote_listings.listings.count(key), 1u);
    ASSERT_TRUE(take_answers_until(*app, [&] { return !app->remote_listings.listings.at(key).loading(); }));
    EXPECT_EQ(app->remote_listings.listings.at(key).repos.size(), 1u);
    EXPECT_EQ(curl.urls(), (std::vector<std::string>{first}));
    // Without a next page, asking again asks nothing; clearing drops the listing.
    handle_action(*app, Action::LoadRepoPage{account, key});
    EXPECT_FALSE(app->remote_listings.listings.at(key).loading());
    handle_action(*app, Action::ClearAccountListings{key.account_key});
    EXPECT_EQ(app->remote_listings.listings.count(key), 0u);
    // Public accounts have no owners and make no request for them.
    handle_action(*app, Action::LoadRepoOwners{account});
    ASSERT_TRUE(take_answers_until(*app, [&] {
        auto it = app->remote_listings.owner_lists.find(key.account_key);
        return it != app->remote_listings.owner_lists.end() && std::holds_alternative<OwnersMessage>(it->second);
    }));
    EXPECT_EQ(curl.urls().size(), 1u);
}

}  // namespace
}  // namespace quorvane
