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
#include "ui/chrome_frames.h"

namespace quorvane::ui::testing {

class ViewFrames : public ::testing::Test {
protected:
    quorvane::testing::GitRepo repo;
    Frames frames{1200, 700};
    RepoTab tab = new_repo_tab("/nowhere");
    Config config;
    std::vector<Action> actions;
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
    void press_key(ImGuiKey key, const std::function<void()>& body) {
        ImGuiIO& io = ImGui::GetIO();
        shell::set_key_map(io);
        const int index = io.KeyMap[key];
        io.KeysDown[index] = true;
        frames.frame(body);
        io.KeysDown[index] = false;
        frames.frame(body);
    }
    // Press at `from`, move to `to` with the button held, release there.
    void drag(ImVec2 from, ImVec2 to, const std::function<void()>& body) {
        frames.frame(from, false, body);
        frames.frame(from, true, body);
        frames.frame(to, true, body);
        frames.frame(to, false, body);
        frames.pause(body);
    }
    template <class T>
    std::vector<const T*> appended() const {
        std::vector<const T*> out;
        for (const Action& a : actions)
            if (const auto* x = std::get_if<T>(&a.value)) out.push_back(x);
        return out;
    }
};

}  // namespace quorvane::ui::testing
