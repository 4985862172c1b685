#pragma once
// An App without a window for the dispatcher's tests: default settings, a configuration folder of
// its own, and one repository tab (or a new-tab page) as the active tab.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/app.h"
#include "fixtures/temp_dir.h"
#include "model/config_file.h"

namespace quorvane::testing {

struct AppFixture {
    TempDir config_dir;
    std::unique_ptr<App> app;

    AppFixture() {
        setenv("QUORVANE_CONFIG_DIR", config_dir.path().c_str(), 1);
        app = std::make_unique<App>(nullptr, [] {});
        app->config = default_config();
        app->tabs.emplace_back(new_tab_page_state());
    }
    App& operator*() { return *app; }
    App* operator->() { return app.get(); }

    // Opens the folder as the active tab and waits for its first load.
    RepoTab& open(const std::filesystem::path& folder) {
        EXPECT_TRUE(open_repository_path(*app, folder));
        RepoTab& tab = *active_repo_tab(*app);
        for (int i = 0; i < 3000 && tab.loading(); ++i) {
            poll_tab_loader(tab, [] {}, app->config);
            if (tab.loading()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_FALSE(tab.loading());
        return tab;
    }

    // The title and text of the open text viewer or message, if one is open.
    std::optional<std::pair<std::string, std::string>> text_viewer() const {
        if (!app->dialog) return std::nullopt;
        if (auto* t = std::get_if<Dialog::TextViewer>(&app->dialog->kind)) return std::pair{t->title, t->text};
        return std::nullopt;
    }
    std::optional<std::pair<std::string, std::string>> message() const {
        if (!app->dialog) return std::nullopt;
        if (auto* m = std::get_if<Dialog::Message>(&app->dialog->kind)) return std::pair{m->title, m->text};
        return std::nullopt;
    }
};

}  // namespace quorvane::testing
