#pragma once
// What the views' tests share: a repository tab over a fixture repository with its snapshot loaded
// as a reload would, frames of the toolkit, key presses and the positions of painted texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/repo.h"
#include "fixtures/git_repo.h"
#include "model/action.h"
#include "model/config.h"
#include "model/repo_tab.h"
#include "shell/input.h"
#include "fixtures/frame_driver.h"

namespace quorvane::ui::testing {

using quorvane::testing::FrameDriver;
using quorvane::testing::text_of;
using quorvane::testing::texts_of;

class ViewFrames : public ::testing::Test {
protected:
    quorvane::testing::GitRepo repo;
    FrameDriver frames{1200, 700};
    RepoTab tab = new_repo_tab("/nowhere");
    Config config;
    std::vector<Action>& actions = frames.actions;
    const paint::Rect rect{{0, 0}, {1200, 700}};

    // The snapshot a load of the tab's query gives now.
    void load() {
        tab.path = repo.path();
        auto snapshot = build_snapshot(repo.path(), tab.query);
        ASSERT_TRUE(snapshot.ok()) << snapshot.error();
        tab.snapshot = std::move(snapshot.value());
    }
    std::vector<std::string> texts(const std::function<void()>& body) { return texts_of(frames.frame(body)); }
    static bool has(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // The centre of the first painted text equal to `text`.
    std::optional<ImVec2> where(const std::function<void()>& body, const std::string& text) {
        for (const auto& s : frames.frame(body))
            if (text_of(s) == text) {
                const auto& t = std::get<paint::Shape::Text>(s.value);
                return ImVec2{t.pos.x + t.text->rect.width() / 2, t.pos.y + t.text->rect.height() / 2};
            }
        return std::nullopt;
    }
    // One frame with a key held down (pressed in that frame), then one with it released.
    void press_key(ImGuiKey key, const std::function<void()>& body) { frames.press_key(key, body); }
    // Press at `from`, move to `to` with the button held, release there.
    void drag(ImVec2 from, ImVec2 to, const std::function<void()>& body) { frames.drag(from, to, body); }
    template <class T>
    std::vector<const T*> appended() const {
        return frames.appended<T>();
    }
};

}  // namespace quorvane::ui::testing
