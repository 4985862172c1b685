/*
 * Drives the hosting-account editor and the account list through drawn frames and pointer clicks,
 * then reads the form's state and the actions it queued. The editor's check button queues a
 * CheckAccount action; the fixture runs it at once and hands the answer to finish_editor_check. OK
 * then queues a SaveAccount built from what that check confirmed. FakeCurl stands in for the
 * service, and the stored secret lives in a temporary folder.
 */
#include "ui/dialogs/accounts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <variant>

#include "model/repo_tab.h"
#include "remote/account_check.h"
#include "remote/credential_helper.h"
#include "remote/fake_curl.h"
#include "remote/token_store.h"
#include "ui/dialogs/form_driver.h"

using namespace quorvane;
using quorvane::testing::CredentialConfig;
using quorvane::testing::FakeCurl;
using quorvane::testing::TempDir;
using quorvane::ui::testing::FormDriver;

namespace {

const std::string github_user = "https://api.github.com/user";
const std::string ghe_user = "https://ghe.example.com/api/v3/user";

// The driver is optional because it needs its dialog at construction, so each open() builds it
// anew. It keeps a reference to tab, which must stay declared before it so as to be destroyed
// after it.
struct EditorFixture : ::testing::Test {
    RepoTab tab;
    std::optional<FormDriver> driver;

    // Replaces the driver and with it the earlier form, its check result and its queued actions. A
    // reference from editor() dies here too, so fetch it again after a second open().
    void open(const std::optional<Account>& account) {
        driver.emplace(Dialog{Dialog::AccountEditor{account_editor_new(account)}}, tab);
        driver->frame();
    }
    AccountEditorState& editor() { return *driver->form<Dialog::AccountEditor>().editor; }
    // The check the button asked for, run here as the program runs it, its answer handed back.
    void check() {
        // Cleared first, so a CheckAccount found below can only come from this click.
        driver->actions.clear();
        ASSERT_TRUE(driver->click_id("Verificar acesso"));
        auto& appended = driver->actions;
        const auto asked = std::find_if(appended.begin(), appended.end(), [](const Action& a) {
            return std::holds_alternative<Action::CheckAccount>(a.value);
        });
        // The click may queue no check at all; then there is no answer to hand back, and the
        // editor must still end up not checking.
        if (asked != appended.end()) {
            EXPECT_TRUE(editor().checking);
            // Draws the form once in its checking state, before the answer arrives.
            driver->frame();
            auto& request = std::get<Action::CheckAccount>(asked->value);
            finish_editor_check(editor(), run_account_check(request.typed_token, request.account, request.edited));
            appended.erase(asked);
        }
        EXPECT_FALSE(editor().checking);
        driver->frame();
    }
    // True when the click on OK queued anything. Callers that expect a save read the action's type
    // themselves.
    bool ok_saves() {
        driver->actions.clear();
        driver->click_id("OK");
        return !driver->actions.empty();
    }
};

}  // namespace

TEST_F(EditorFixture, NewAccountOpensOnBitbucketAndSwitchesService) {
    open(std::nullopt);
    EXPECT_EQ(editor().service, ServiceKind::Bitbucket);
    EXPECT_EQ(editor().auth, AuthKind::ApiToken);
    EXPECT_EQ(editor().url, "https://bitbucket.org/");
    ASSERT_TRUE(driver->click_id("##account-service"));
    // Entries count from 0, so 2 is the third: the click lands two and a half line pitches below
    // the start of the list.
    driver->click_combo_entry(2);  // Bitbucket, Bitbucket Server, GitHub, ...
    // Choosing a service must replace the address and the login kind together, here ApiToken by
    // Token.
    EXPECT_EQ(editor().service, ServiceKind::GitHub);
    EXPECT_EQ(editor().url, "https://github.com/");
    EXPECT_EQ(editor().auth, AuthKind::Token);
    // A non-public account without a secret is refused without any request.
    FakeCurl curl;
    check();
    EXPECT_EQ(editor().error, "Informe o token ou a senha.");
    EXPECT_TRUE(curl.urls().empty());
    EXPECT_FALSE(ok_saves());
    // Cancelar closes without queuing anything.
    ASSERT_TRUE(driver->click_id("Cancelar"));
    EXPECT_FALSE(driver->open);
    EXPECT_TRUE(driver->actions.empty());
}

// A label too long for its column would be drawn cut with "…", so the labels must appear as exact
// texts and no drawn text may hold that sign.
TEST_F(EditorFixture, LabelsAreShownWhole) {
    open(std::nullopt);
    const auto texts = quorvane::testing::texts_of(driver->draw());
    for (const char* label : {"Serviço de hospedagem:", "URL do host:", "Protocolo preferido:", "Autenticação:"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << label;
    for (const std::string& text : texts) EXPECT_EQ(text.find("…"), std::string::npos) << text;
    EXPECT_GE(ui::account_editor_label_width(), 136.f);
}

TEST_F(EditorFixture, TokenCheckFillsTheUserAndOkSavesTheConfirmedAccount) {
    FakeCurl curl;
    curl.respond(github_user, R"({"login":"ana-srv"})");
    Account github{ServiceKind::GitHub, "https://github.com/", false, AuthKind::Token, ""};
    open(std::nullopt);
    choose_editor_service(editor(), ServiceKind::GitHub);
    // The blanks around the token are deliberate: both the request and the saved token must come
    // out trimmed.
    driver->type("##account-token", "  tok-SECRET ");
    check();
    EXPECT_EQ(editor().error, std::nullopt);
    EXPECT_EQ(editor().username, "ana-srv");
    // The secret reaches curl through its input as a config line. Arguments are visible in the
    // system's process list, hence the loop over them below.
    EXPECT_EQ(curl.input(github_user), "header = \"Authorization: Bearer tok-SECRET\"\n");
    for (const std::string& arg : curl.args(github_user))
        EXPECT_EQ(arg.find("tok-SECRET"), std::string::npos) << "token on curl's command line";

    // A changed secret makes the check stale; restoring it makes it good again, and the
    // protocol may change without a new check.
    editor().token += "x";
    EXPECT_FALSE(ok_saves());
    editor().token.pop_back();
    editor().ssh = true;
    ASSERT_TRUE(ok_saves());
    EXPECT_FALSE(driver->open);
    const auto& save = std::get<Action::SaveAccount>(driver->actions.front().value);
    // The expected account started with no user and without SSH. The name comes from the "login"
    // of the reply, the protocol from the change made after the check.
    github.username = "ana-srv";
    github.ssh = true;
    EXPECT_EQ(save.account, github);
    EXPECT_EQ(save.token, "tok-SECRET");
    EXPECT_EQ(save.edited, std::nullopt);
}

TEST_F(EditorFixture, ErrorsOfTheCheckShowInPlace) {
    FakeCurl curl;
    struct Case {
        ServiceKind service;
        AuthKind auth;
        std::string url, username, token, expected;
    };
    // A user name of one space counts as missing. A colon is refused because Basic login joins
    // name and password with one, so "a:b" would split in the wrong place. The last case is well
    // formed and meets the 401 answer.
    const std::vector<Case> cases = {
        {ServiceKind::GitHubEnterprise, AuthKind::Token, "ghe.example.com", "", "t", "O endereço precisa começar com https://"},
        {ServiceKind::GitHubEnterprise, AuthKind::Password, "https://ghe.example.com", " ", "t", "Informe o usuário."},
        {ServiceKind::GitHubEnterprise, AuthKind::Password, "https://ghe.example.com", "a:b", "t",
         "O nome de usuário não pode conter \":\"."},
        {ServiceKind::GitHubEnterprise, AuthKind::Token, "https://ghe.example.com/", "", "t",
         "O GitHub Enterprise recusou o login. Confira o usuário e o token."},
    };
    curl.respond(ghe_user, "{}", 401);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Opened afresh for each case, so no error or check result carries over from the one
        // before.
        open(std::nullopt);
        editor().service = c.service;
        editor().auth = c.auth;
        editor().url = c.url;
        editor().username = c.username;
        editor().token = c.token;
        check();
        EXPECT_EQ(editor().error, c.expected);
        EXPECT_FALSE(ok_saves());
    }
}

// Editing with an empty secret checks with the stored one, but only while service, address and
// login kind stay those of the stored account.
TEST_F(EditorFixture, EditingFallsBackToTheStoredSecret) {
    TempDir store;
    // Git's "store" helper keeps secrets in the file it is given, here one inside the temporary
    // folder.
    CredentialConfig config("store --file " + (store / "credentials").string());
    const Account saved{ServiceKind::GitHubEnterprise, "https://ghe.example.com/", false, AuthKind::Password, "ana"};
    ASSERT_TRUE(credential_approve(saved, "stored-SECRET"));
    FakeCurl curl;
    curl.respond(ghe_user, "{}");
    open(saved);
    editor().username = "bia";  // the user name may change
    check();
    EXPECT_EQ(editor().error, std::nullopt);
    // The new name goes with the old secret: "ana" was stored, "bia" is sent with stored-SECRET.
    EXPECT_EQ(curl.input(ghe_user), "user = \"bia:stored-SECRET\"\n");
    ASSERT_TRUE(ok_saves());
    const auto& save = std::get<Action::SaveAccount>(driver->actions.front().value);
    // The fallback secret is not copied into the action: an empty token means none was typed. The
    // edited field carries the account as it was, since its user name may have changed.
    EXPECT_EQ(save.token, "");
    EXPECT_EQ(save.edited, saved);
    EXPECT_EQ(save.account.username, "bia");

    open(saved);
    // Another host must not be sent the secret stored for the first one, so the editor asks for a
    // new one.
    editor().url = "https://ghe2.example.com/";
    check();
    EXPECT_EQ(editor().error, "Informe o token ou a senha.");
}

namespace {

// The list with two accounts: row 0 has a secret, row 1 is public and has none. As above, tab must
// precede the driver that refers to it.
struct ManagerFixture : ::testing::Test {
    RepoTab tab;
    FormDriver driver{Dialog{Dialog::Accounts{}}, tab};
    const Account token{ServiceKind::GitHub, "https://github.com/", false, AuthKind::Token, "ana"};
    const Account open_account{ServiceKind::GitHub, "https://github.com/", false, AuthKind::Public, "bia"};

    ManagerFixture() {
        driver.config.accounts = {token, open_account};
        driver.frame();
    }
    // Holds a value while the list asks for confirmation of a removal, and is empty otherwise.
    std::optional<AccountRemoval>& removal() { return driver.form<Dialog::Accounts>().removal; }
};

}  // namespace

TEST_F(ManagerFixture, EditOpensTheEditorAndCloses) {
    ASSERT_TRUE(driver.click_id(0, "Editar"));
    // The list closes itself and queues the editor as a new dialog, filled with the account of the
    // clicked row.
    EXPECT_FALSE(driver.open);
    const auto& open = std::get<Action::OpenDialog>(driver.only_action().value);
    const auto& editor = std::get<Dialog::AccountEditor>(open.dialog->kind);
    EXPECT_EQ(editor.editor->existing, token);
}

TEST_F(ManagerFixture, RemovalWithAndWithoutErasingTheSecret) {
    struct Case {
        int row;
        bool untick;
        bool expected_erase;
    };
    // Erasing is ticked from the start, so row 0 left alone gives true and unticked gives false;
    // the public row 1 gives false.
    for (const Case& c : {Case{0, false, true}, Case{0, true, false}, Case{1, false, false}}) {
        driver.actions.clear();
        ASSERT_TRUE(driver.click_id(c.row, "Remover"));
        ASSERT_TRUE(removal());
        if (c.untick) {
            ASSERT_TRUE(driver.click_id("Apagar também a senha dela do cofre do Git"));
        }
        // A public account has no secret to erase, so no check box.
        if (c.row == 1) {
            EXPECT_FALSE(driver.click_id("Apagar também a senha dela do cofre do Git"));
        }
        ASSERT_TRUE(driver.click_id("Remover conta"));
        EXPECT_FALSE(removal());
        EXPECT_TRUE(driver.open);
        const auto& remove = std::get<Action::RemoveAccount>(driver.only_action().value);
        // The action is only queued and the driver's configuration stays as it was, so the row
        // numbers hold for the whole loop.
        EXPECT_EQ(remove.account, driver.config.accounts[static_cast<std::size_t>(c.row)]);
        EXPECT_EQ(remove.erase_token, c.expected_erase);
    }
    // Backing out ends the question and queues nothing.
    driver.actions.clear();
    ASSERT_TRUE(driver.click_id(0, "Remover"));
    ASSERT_TRUE(driver.click_id("Manter"));
    EXPECT_FALSE(removal());
    EXPECT_TRUE(driver.actions.empty());
}

TEST_F(ManagerFixture, AddOpensANewEditor) {
    ASSERT_TRUE(driver.click_id("Adicionar conta…"));
    EXPECT_FALSE(driver.open);
    const auto& open = std::get<Action::OpenDialog>(driver.only_action().value);
    EXPECT_EQ(std::get<Dialog::AccountEditor>(open.dialog->kind).editor->existing, std::nullopt);
}
