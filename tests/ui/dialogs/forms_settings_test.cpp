// The options and repository settings forms driven through the toolkit.
#include <gtest/gtest.h>

#include "engine/runner.h"
#include "fixtures/git_repo.h"
#include "ui/dialogs/form_driver.h"

namespace quorvane::ui {
namespace {

using testing::FormDriver;
using L = CommandList;

// --- Options --------------------------------------------------------------------------------------

FormDriver options_driver(std::string name = "Ana", std::string email = "ana@x") {
    return FormDriver(Dialog(Dialog::Options{name, email, name, email}), 450);
}

TEST(OptionsForm, SavesOnlyTheIdentityValuesThatChanged) {
    using Opt = std::optional<std::string>;
    struct Case {
        const char* name;
        std::string user_name, user_email;
        Opt saved_name, saved_email;
    };
    const Case cases[] = {
        {"nothing changed", "Ana", "ana@x", std::nullopt, std::nullopt},
        {"only the e-mail", "Ana", "ana@y", std::nullopt, "ana@y"},
        {"name cleared", "", "ana@x", "", std::nullopt},
        {"blanks around the unchanged name", "  Ana ", "ana@x", std::nullopt, std::nullopt},
        {"blanks around a new name", " Bia  ", "ana@x", "Bia", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormDriver driver = options_driver();
        driver.form<Dialog::Options>().user_name = c.user_name;
        driver.form<Dialog::Options>().user_email = c.user_email;
        ASSERT_TRUE(driver.click("Salvar"));
        ASSERT_EQ(driver.actions.size(), 1u);  // no SaveConfig of its own: SaveOptions saves
        const auto& save = std::get<Action::SaveOptions>(driver.actions[0].value);
        EXPECT_EQ(save.user_name, c.saved_name);
        EXPECT_EQ(save.user_email, c.saved_email);
        EXPECT_FALSE(driver.open);
    }
}

TEST(OptionsForm, EditsTheLiveConfigurationAndCountsStayInRange) {
    FormDriver driver = options_driver();
    driver.config.fetch_minutes = 0;
    driver.config.tab_width = 40;
    driver.frame();
    EXPECT_EQ(driver.config.fetch_minutes, 1u);
    EXPECT_EQ(driver.config.tab_width, 16u);

    ASSERT_TRUE(driver.click("Permitir envio forçado"));
    EXPECT_TRUE(driver.config.allow_force_push);
    ASSERT_TRUE(driver.click("Ao buscar, trazer todas as etiquetas"));
    ASSERT_TRUE(driver.click("Salvar"));
    EXPECT_TRUE(driver.config.allow_force_push);  // kept: OK saves them with the identity
    EXPECT_TRUE(driver.config.fetch_tags);
    EXPECT_EQ(driver.config.fetch_minutes, 1u);
}

// Cancel and Escape put back what the form changed in the live configuration; Escape also wins
// over an Enter pressed in the same frame, which would otherwise save.
TEST(OptionsForm, CancelAndEscapeRestoreTheSettings) {
    enum class Way { Cancel, Escape, EscapeWithEnter };
    for (Way way : {Way::Cancel, Way::Escape, Way::EscapeWithEnter}) {
        SCOPED_TRACE(static_cast<int>(way));
        FormDriver driver = options_driver();
        driver.config.allow_force_push = true;
        driver.config.fetch_minutes = 0;
        driver.config.projects_dir = "/home/ana/projetos";
        driver.config.bookmarks = {{"a", "/a", ""}};
        ASSERT_TRUE(driver.click("Permitir envio forçado"));
        ASSERT_TRUE(driver.click("Mostrar espaços como pontos nas diferenças"));
        driver.config.projects_dir = "/typed/elsewhere";
        driver.config.bookmarks.clear();  // not one of the form's settings: left alone
        ASSERT_FALSE(driver.config.allow_force_push);
        if (way == Way::Cancel) {
            ASSERT_TRUE(driver.click("Cancelar"));
        } else if (way == Way::Escape) {
            EXPECT_FALSE(driver.press_escape());
        } else {
            EXPECT_FALSE(driver.press_keys({ImGuiKey_Escape, ImGuiKey_Enter}));
        }
        EXPECT_FALSE(driver.open);
        EXPECT_TRUE(driver.actions.empty());
        EXPECT_TRUE(driver.config.allow_force_push);
        EXPECT_TRUE(driver.config.show_whitespace);
        EXPECT_EQ(driver.config.projects_dir, "/home/ana/projetos");
        EXPECT_EQ(driver.config.fetch_minutes, 1u);  // brought into range when first shown
        EXPECT_TRUE(driver.config.bookmarks.empty());
    }
}

// --- Repository settings --------------------------------------------------------------------------

FormDriver settings_driver(Dialog::RepositorySettings settings) {
    FormDriver driver(Dialog(std::move(settings)), 450);
    driver.tab.snapshot.emplace();
    return driver;
}

TEST(RepositorySettingsForm, RemotesShownMaskedAndEditedMasked) {
    FormDriver driver = settings_driver({});
    driver.refs().remotes = {{"origin", "https://ana:s3cret@git.example.com/app.git"},
                             {"backup", "/srv/b.git"},
                             {"quoted", "https://alice:S3cr'et\"@git.example.com/q.git"}};
    EXPECT_TRUE(driver.shows("https://***@git.example.com/app.git"));
    EXPECT_TRUE(driver.shows("https://***@git.example.com/q.git"));
    for (const auto& text : driver.texts()) {
        EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
        EXPECT_EQ(text.find("S3cr"), std::string::npos) << text;
    }
    EXPECT_FALSE(driver.shows("Nenhum remoto configurado."));

    ASSERT_TRUE(driver.click("Editar", 0));
    EXPECT_FALSE(driver.open);
    ASSERT_EQ(driver.actions.size(), 1u);
    const auto& edit = std::get<Dialog::EditRemote>(std::get<Action::OpenDialog>(driver.actions[0].value).dialog->kind);
    EXPECT_EQ(edit.name, "origin");
    EXPECT_EQ(edit.url, "https://***@git.example.com/app.git");
    EXPECT_EQ(edit.old_name, std::optional<std::string>("origin"));
}

TEST(RepositorySettingsForm, WithoutRemotesOffersToAddOne) {
    FormDriver driver = settings_driver({});
    EXPECT_TRUE(driver.shows("Nenhum remoto configurado."));
    ASSERT_TRUE(driver.click("Adicionar remoto…"));
    EXPECT_FALSE(driver.open);
    ASSERT_EQ(driver.actions.size(), 1u);
    const auto& edit = std::get<Dialog::EditRemote>(std::get<Action::OpenDialog>(driver.actions[0].value).dialog->kind);
    EXPECT_EQ(edit.name, "origin");
    EXPECT_TRUE(edit.url.empty());
    EXPECT_FALSE(edit.old_name.has_value());
}

TEST(RepositorySettingsForm, IdentityCommands) {
    struct Case {
        const char* name;
        Dialog::RepositorySettings form;
        bool tick;  // click the check box before OK
        L expected;
    };
    const Case cases[] = {
        {"ticked with empty fields and nothing stored", {"", "", "", "", false, false}, true, {}},
        {"unticked where both were stored", {"Ana", "a@x", "Ana", "a@x", true, true}, true,
         {{"config", "--local", "--unset", "user.name"}, {"config", "--local", "--unset", "user.email"}}},
        {"only the e-mail changed: both written", {"Ana", "b@x", "Ana", "a@x", true, true}, false,
         {{"config", "--local", "user.name", "Ana"}, {"config", "--local", "user.email", "b@x"}}},
        {"nothing changed", {"Ana", "a@x", "Ana", "a@x", true, true}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormDriver driver = settings_driver(c.form);
        if (c.tick) {
            ASSERT_TRUE(driver.click("Usar outro nome e e-mail só neste repositório"));
        }
        ASSERT_TRUE(driver.click("Salvar"));
        EXPECT_FALSE(driver.open);
        if (c.expected.empty()) {
            EXPECT_TRUE(driver.actions.empty());
            continue;
        }
        ASSERT_EQ(driver.actions.size(), 1u);
        const auto& request = std::get<Action::RunGit>(driver.actions[0].value).request;
        EXPECT_EQ(request.title, "Salvando ajustes");
        EXPECT_EQ(request.commands, c.expected);
    }
}

TEST(RepositorySettingsForm, GitignoreKeepsTheDialogOpenAndIdentityIsWritten) {
    quorvane::testing::GitRepo repo;
    FormDriver driver = settings_driver({"", "", "", "", false, false});
    driver.tab = new_repo_tab(repo.path());
    driver.tab.snapshot.emplace();
    ASSERT_TRUE(driver.click("Editar o .gitignore"));
    EXPECT_TRUE(driver.open);
    ASSERT_EQ(driver.actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Action::OpenGitignore>(driver.actions[0].value));

    driver.actions.clear();
    ASSERT_TRUE(driver.click("Usar outro nome e e-mail só neste repositório"));
    driver.form<Dialog::RepositorySettings>().user_name = " Bia ";
    driver.form<Dialog::RepositorySettings>().user_email = "-bia@x";
    ASSERT_TRUE(driver.click("Salvar"));
    const auto batches = driver.batches();
    ASSERT_EQ(batches.size(), 1u);
    for (const auto& args : batches[0].commands) ASSERT_TRUE(run_git(repo.path(), args).ok());
    EXPECT_EQ(repo.git_line({"config", "--local", "user.name"}), "Bia");
    EXPECT_EQ(repo.git_line({"config", "--local", "user.email"}), "-bia@x");
}

}  // namespace
}  // namespace quorvane::ui
