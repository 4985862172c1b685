/*
 * Tests the panel of remote repositories against a fake curl that answers prepared addresses. The
 * fixture's body() plays the part of the program around the panel: it takes finished answers into
 * the cache, draws, and performs the hosting requests the panel has just queued. Other actions
 * stay in `actions` and a clone choice in `chosen`, where the tests read them. Clicks go to fixed
 * screen positions worked out from the layout, so a change of layout or of row order has to be
 * followed here.
 */
#include "ui/sources/remote_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <variant>

#include "remote/fake_curl.h"
#include "fixtures/frame_driver.h"
#include "ui/menus/menu_driver.h"

using namespace quorvane;
using quorvane::testing::FakeCurl;
using quorvane::testing::FrameDriver;
using quorvane::testing::texts_of;

namespace {

// The panel over the whole test window, 1200 x 700: the repositories column starts at
// xr = 42 + 334.8 + 21 and is 538 wide.
constexpr float kXr = 42.f + 0.3f * 1116.f + 21.f;
constexpr float kP = 538.f;
// The refresh button, 43 pixels left of the column's right edge: 397.8 + 538 - 43 = 892.8. While a
// listing loads, the same place holds the cancel button.
const ImVec2 kRefresh{kXr + kP - 43.f, 157.f};
// The button for the next page, centred in the column near the bottom of the window.
const ImVec2 kMore{kXr + kP / 2.f, 700.f - 28.f};

// Answers are registered under the whole address and the requests made are compared with it, so
// the order of the parameters matters.
std::string page_url(int page) {
    return "https://api.github.com/users/ana/repos?per_page=100&page=" + std::to_string(page) + "&sort=full_name";
}

// One repository as the service describes it. Without `clone_url` the address is built from the
// name; a test passes its own to have the answer point to another server.
std::string repo_json(const std::string& name, const std::string& clone_url = "") {
    const std::string url = clone_url.empty() ? "https://github.com/ana/" + name + ".git" : clone_url;
    return R"({"name":")" + name + R"(","full_name":"ana/)" + name + R"(","clone_url":")" + url +
           R"(","ssh_url":"git@github.com:ana/)" + name + R"(.git","html_url":"https://github.com/ana/)" + name +
           R"(","private":false})";
}

// Numbers start at 100 so that they keep three digits and sort by name in the order they are made:
// a100 to a199 for a full page of 100.
std::string repos_json(int count, const std::string& prefix) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) out += (i ? "," : "") + repo_json(prefix + std::to_string(100 + i));
    return out + "]";
}

struct PanelFixture : ::testing::Test {
    // Declared before the cache, so it is destroyed after it.
    FakeCurl curl;
    FrameDriver frames{1200, 700};
    Config config;
    RemoteListingCache cache;
    RemotePanelState state;
    std::vector<Action> actions;
    std::optional<RemoteCloneChoice> chosen;

    PanelFixture() {
        config.accounts = {{ServiceKind::GitHub, "https://github.com/", false, AuthKind::Public, "ana"}};
    }
    // A frame of the panel, and of the program around it: the answers taken before drawing, the
    // hosting requests the panel asked for performed after it.
    std::function<void()> body() {
        return [this] {
            take_listing_answers(cache);
            const std::size_t before = actions.size();
            auto choice = ui::show_remote_panel({{0, 0}, {1200, 700}}, state, config, cache, actions);
            // A click takes several frames and the choice comes back in just one of them, so an
            // empty result must not erase it.
            if (choice) chosen = choice;
            // Looks at the actions this frame added and leaves older ones alone. After an erase
            // the next action moves into place `i`, so the index advances just when one is kept.
            for (std::size_t i = before; i < actions.size();) {
                if (perform_hosting_request(actions[i]))
                    actions.erase(actions.begin() + static_cast<std::ptrdiff_t>(i));
                else
                    ++i;
            }
        };
    }
    // Returns whether the action was a hosting request. False leaves it in the list for the test
    // to inspect.
    bool perform_hosting_request(Action& action) {
        // The callback does nothing because the tests draw their own frames while they wait.
        const auto frame = [] {};
        if (auto* owners = std::get_if<Action::LoadRepoOwners>(&action.value))
            (void)start_owners_job(cache, frame, owners->account);
        else if (auto* page = std::get_if<Action::LoadRepoPage>(&action.value))
            request_repo_page(cache, frame, page->account, page->key);
        else if (auto* cancel = std::get_if<Action::CancelRepoListing>(&action.value))
            cancel_repo_listing(cache, cancel->key);
        else if (auto* clear = std::get_if<Action::ClearAccountListings>(&action.value))
            clear_account_listings(cache, clear->account_key);
        else
            return false;
        return true;
    }
    std::vector<std::string> texts() { return texts_of(frames.frame(body())); }
    bool shows(const std::string& text) {
        const auto all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    // Uses at(), which throws if the panel has not asked for this listing yet, so draw a frame
    // first. It looks up the first account.
    const RepoListing& listing() {
        return cache.listings.at(ui::panel_listing_key(state, config.accounts.front(), config.show_org_repos));
    }
    // Frames until the listing's page job has ended.
    void settle() {
        // Waits up to about ten seconds, 1000 rounds of 10 ms. The frame comes first because it
        // makes the panel ask for the listing that listing() then looks up.
        for (int i = 0; i < 1000; ++i) {
            frames.frame(body());
            if (!listing().loading()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A failed ASSERT leaves settle() but not the test that called it.
        ASSERT_FALSE(listing().loading());
        frames.frame(body());
    }
};

}  // namespace

TEST_F(PanelFixture, WithoutAccountsOnlyTheInvitation) {
    config.accounts.clear();
    EXPECT_TRUE(shows("Adicione uma conta para ver os seus repositórios."));
    EXPECT_TRUE(shows("Adicionar uma conta…"));
    // Without an account nothing may be requested.
    EXPECT_TRUE(curl.urls().empty());
}

TEST_F(PanelFixture, ListsSearchesAndClones) {
    // The answer lists Beta first, but the panel sorts without regard to case and shows alpha
    // first. A byte order would put "B" before "a". The row positions clicked below depend on
    // this.
    curl.respond(page_url(1), "[" + repo_json("Beta") + "," + repo_json("alpha") + "]");
    settle();
    EXPECT_TRUE(shows("alpha"));
    EXPECT_TRUE(shows("Beta"));
    EXPECT_FALSE(shows("Nenhum repositório para mostrar."));
    // Public account: neither the organisations switch nor an owner filter.
    EXPECT_TRUE(cache.owner_lists.empty());

    // The search is trimmed, ignores case and covers the full name: "ana/be" is found in
    // "ana/Beta" but not in "ana/alpha".
    state.repo_search = "  ANA/BE ";
    EXPECT_FALSE(shows("alpha"));
    EXPECT_TRUE(shows("Beta"));
    state.repo_search = "zzz";
    EXPECT_TRUE(shows("Nenhum repositório para mostrar."));
    // A search of spaces alone filters nothing.
    state.repo_search = "   ";
    EXPECT_TRUE(shows("alpha"));

    // "Clonar" on the first row (alpha, sorted by name) hands its address to the clone form.
    frames.click({kXr + kP - 30.f, 173.f + 29.f}, body());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->source, "https://github.com/ana/alpha.git");
    // The choice is handed back as the panel's return value, not as an action.
    EXPECT_TRUE(actions.empty());
    // A double click on the second row does the same.
    chosen.reset();
    // Keeps the click above from counting as part of the double click.
    frames.pause(body());
    // Rows are 40 pixels high from y = 173, so y = 223 lies in the second one.
    frames.double_click({kXr + 100.f, 173.f + 40.f + 10.f}, body());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->source, "https://github.com/ana/Beta.git");
}

TEST_F(PanelFixture, AnAddressOfAnotherServerIsRefused) {
    // The account's server is github.com, and the clone address in this answer names another host.
    // The click must give an error with the address and no choice.
    curl.respond(page_url(1), "[" + repo_json("trap", "https://evil.example/ana/trap.git") + "]");
    settle();
    frames.click({kXr + kP - 30.f, 173.f + 29.f}, body());
    EXPECT_FALSE(chosen);
    ASSERT_EQ(actions.size(), 1u);
    const auto& error = std::get<Action::ShowError>(actions.front().value);
    EXPECT_EQ(error.message,
              "O endereço para clonar não é do servidor da conta: https://evil.example/ana/trap.git");
}

TEST_F(PanelFixture, PagingRefreshAndCancel) {
    // A page with the full 100 repositories means there may be more. The second page, with one,
    // ends the listing at 101.
    curl.respond(page_url(1), repos_json(100, "a"));
    curl.respond(page_url(2), repos_json(1, "b"));
    settle();
    EXPECT_TRUE(listing().has_more);
    frames.click(kMore, body());
    settle();
    EXPECT_EQ(listing().repos.size(), 101u);
    EXPECT_FALSE(listing().has_more);
    // Many frames were drawn by now, yet each page was requested once: redrawing does not repeat a
    // request.
    EXPECT_EQ(curl.urls(), (std::vector<std::string>{page_url(1), page_url(2)}));

    // "Atualizar" starts again from page 1.
    EXPECT_TRUE(shows("Atualizar"));
    // Holds the answers back so that the loading state lasts long enough to be checked.
    curl.hold();
    frames.click(kRefresh, body());
    frames.frame(body());
    EXPECT_TRUE(listing().loading());
    // A refresh empties the list at once instead of keeping the old rows until the answer arrives.
    EXPECT_TRUE(listing().repos.empty());
    EXPECT_TRUE(shows("Cancelar"));
    EXPECT_FALSE(shows("Nenhum repositório para mostrar."));  // the spinner shows instead
    // "Cancelar" stops waiting: an idle, empty listing.
    frames.click(kRefresh, body());
    EXPECT_FALSE(listing().loading());
    EXPECT_TRUE(shows("Atualizar"));
    EXPECT_TRUE(shows("Nenhum repositório para mostrar."));
    // Lets the held request go on before the test ends.
    curl.release();
}

TEST_F(PanelFixture, TheListingFollowsTheAccountAndTheOrganisationsSwitch) {
    const Account token{ServiceKind::GitHub, "https://github.com/", false, AuthKind::Token, "bia"};
    config.accounts.push_back(token);
    // A key that matches no account falls back to the first without changing the stored key.
    state.selected_account = "GitHub|https://github.com/|gone";
    // The result points into `config.accounts`, so addresses are compared. Adding an account could
    // move the elements and leave an earlier pointer dangling.
    EXPECT_EQ(ui::panel_account(state, config), &config.accounts.front());
    ui::select_panel_account(state, format_account_key(token));
    state.selected_owner = RepoOwner{"org", "Org"};
    EXPECT_EQ(ui::panel_account(state, config), &config.accounts.back());
    const ListingKey with_orgs = ui::panel_listing_key(state, token, true);
    EXPECT_TRUE(with_orgs.include_orgs);
    // The owner is part of the key just while organisations are included. With the switch off the
    // key drops it, although the state still holds it.
    EXPECT_EQ(with_orgs.owner, state.selected_owner);
    const ListingKey without = ui::panel_listing_key(state, token, false);
    EXPECT_FALSE(without.include_orgs);
    EXPECT_EQ(without.owner, std::nullopt);
    // A public account does not include organisations even when the switch is on.
    EXPECT_FALSE(ui::panel_listing_key(state, config.accounts.front(), true).include_orgs);

    // The switch is drawn for the token account; turning it off clears the owner and saves.
    cache.tokens[format_account_key(token)] = "tok";
    frames.frame(body());
    EXPECT_EQ(cache.owner_lists.count(format_account_key(token)), 1u);  // the owner filter asked for them
    // The switch sits at the left edge of the column, level with the refresh button.
    frames.click({kXr + 8.f, 157.f}, body());
    EXPECT_FALSE(config.show_org_repos);
    EXPECT_EQ(state.selected_owner, std::nullopt);
    ASSERT_FALSE(actions.empty());
    // Looks at the last action, since others may come before the save.
    EXPECT_TRUE(std::holds_alternative<Action::SaveConfig>(actions.back().value));
}

// The rows' context menus open and each entry does its part; a menu whose style outlived its
// popup stopped the program at the first frame it was open.
TEST_F(PanelFixture, TheRowMenusOpenAndTheirEntriesWork) {
    curl.respond(page_url(1), "[" + repo_json("alpha") + "]");
    settle();
    // The menu driver has its own frames. Once it exists, clicks and pauses in this test go
    // through it.
    ui::testing::MenuDriver menu(body());
    const ImVec2 account_row{42.f + 100.f, 112.f + 27.f};
    const ImVec2 repo_row{kXr + 100.f, 173.f + 20.f};

    menu.right_click(account_row);
    ASSERT_EQ(menu.open_popups(), 1);
    ASSERT_TRUE(menu.click_item(0, "Editar conta…"));
    EXPECT_EQ(menu.open_popups(), 0);
    ASSERT_EQ(actions.size(), 1u);
    const auto& open = std::get<Action::OpenDialog>(actions.front().value);
    const auto* editor = std::get_if<Dialog::AccountEditor>(&open.dialog->kind);
    ASSERT_TRUE(editor);
    // The editor must open on the account whose row was clicked, not on a blank one.
    EXPECT_EQ((*editor).editor->existing, config.accounts.front());

    struct Case {
        // What the entry should produce. An empty value means that this outcome must not happen.
        const char* entry;
        std::optional<std::string> copied, opened, cloned;
    };
    const std::string web = "https://github.com/ana/alpha";
    const std::string clone = "https://github.com/ana/alpha.git";
    for (const Case& c : std::vector<Case>{{"Clonar…", {}, {}, clone},
                                           {"Abrir no navegador", {}, web, {}},
                                           {"Copiar endereço para clonar", clone, {}, {}},
                                           {"Copiar endereço do projeto", web, {}, {}}}) {
        SCOPED_TRACE(c.entry);
        actions.clear();
        chosen.reset();
        // Separates this right click from the clicks of the case before.
        menu.frames().pause(body());
        menu.right_click(repo_row);
        ASSERT_EQ(menu.open_popups(), 1);
        ASSERT_TRUE(menu.click_item(0, c.entry));
        EXPECT_EQ(menu.open_popups(), 0);
        // All three outcomes are compared in each case, so an entry that also does another one's
        // work fails.
        EXPECT_EQ(chosen ? std::optional<std::string>(chosen->source) : std::nullopt, c.cloned);
        std::optional<std::string> copied, opened;
        for (const Action& a : actions) {
            if (const auto* copy = std::get_if<Action::CopyText>(&a.value)) copied = copy->text;
            if (const auto* url = std::get_if<Action::OpenUrl>(&a.value)) opened = url->url;
        }
        EXPECT_EQ(copied, c.copied);
        EXPECT_EQ(opened, c.opened);
    }
}
