#pragma once
// An App without a window for the tests that drive the dispatcher, the frame steps and the views.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <thread>

#include "app/app.h"
#include "fixtures/temp_dir.h"

namespace quorvane::testing {

// An App as the creator leaves it, without a window: one new-tab page, default settings, and a
// configuration folder of its own.
struct TestApp {
    TempDir config_dir;
    std::unique_ptr<App> app;

    TestApp() {
        setenv("QUORVANE_CONFIG_DIR", config_dir.path().c_str(), 1);
        app = std::make_unique<App>(nullptr, [] {});
        app->config = default_config();
        app->tabs.emplace_back(new_tab_page_state());
    }
    App& operator*() { return *app; }
    App* operator->() { return app.get(); }

    std::optional<std::string> message() const {
        if (!app->dialog) return std::nullopt;
        if (auto* m = std::get_if<Dialog::Message>(&app->dialog->kind)) return m->text;
        return std::nullopt;
    }
    // The title and text of the open message or text viewer, if one is open.
    std::optional<std::pair<std::string, std::string>> titled_message() const {
        if (!app->dialog) return std::nullopt;
        if (auto* m = std::get_if<Dialog::Message>(&app->dialog->kind)) return std::pair{m->title, m->text};
        return std::nullopt;
    }
    std::optional<std::pair<std::string, std::string>> text_viewer() const {
        if (!app->dialog) return std::nullopt;
        if (auto* t = std::get_if<Dialog::TextViewer>(&app->dialog->kind)) return std::pair{t->title, t->text};
        return std::nullopt;
    }
    RepoTab& tab(std::size_t i) { return *as_repo_tab(app->tabs.at(i)); }

    // Opens the folder as the active tab and waits for its first load.
    RepoTab& open(const std::filesystem::path& folder) {
        EXPECT_TRUE(open_repository_path(*app, folder));
        settle();
        return *active_repo_tab(*app);
    }

    // Installs the active tab's running loads.
    void settle() {
        for (int i = 0; i < 3000; ++i) {
            bool loading = false;
            for (auto& entry : app->tabs) {
                if (auto* t = as_repo_tab(entry)) {
                    poll_tab_loader(*t, [] {}, app->config);
                    loading = loading || t->loading();
                }
            }
            if (!loading) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        FAIL() << "loads did not finish";
    }

    // Runs the job to its end and performs the frame's job step.
    void finish_job() {
        ASSERT_TRUE(app->job);
        for (int i = 0; i < 3000 && app->job->state == kJobRunning; ++i) {
            if (poll_job_end(*app)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (app->job && app->job->state == kJobRunning) FAIL() << "job did not finish";
    }
};

}  // namespace quorvane::testing
