#pragma once
// Frames of the toolkit through the bridge for the chrome's tests: a window over the whole screen,
// the pointer where the test puts it, and a shell that records the window commands.
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "paint/text/text_layout_types.h"
#include "engine/refs.h"
#include "engine/status.h"
#include "shell/bridge.h"
#include "shell/shell.h"
#include "base/text.h"
#include "ui/kit/style.h"

namespace quorvane::ui::testing {

// Records with only the fields a test cares about.
inline LocalBranch local_branch(std::string name, std::string commit = "", std::uint32_t ahead = 0,
                                std::uint32_t behind = 0) {
    LocalBranch b;
    b.name = std::move(name);
    b.commit_id = std::move(commit);
    b.ahead = ahead;
    b.behind = behind;
    return b;
}
inline Remote remote(std::string name) {
    Remote r;
    r.name = std::move(name);
    return r;
}
inline Stash stash(std::string selector, std::string subject) {
    Stash s;
    s.selector = std::move(selector);
    s.subject = std::move(subject);
    return s;
}
inline Worktree worktree(const char* path, std::optional<std::string> branch, bool current, bool prunable = false) {
    Worktree w;
    w.path = path;
    w.branch = std::move(branch);
    w.is_current = current;
    w.prunable = prunable;
    return w;
}
inline StatusEntry status_entry(std::string path) {
    StatusEntry e;
    e.path = std::move(path);
    return e;
}

struct RecordingShell : shell::ShellControl {
    bool is_maximised = false;
    bool is_full_screen = false;
    int drags = 0, minimised = 0;
    std::vector<bool> maximise_requests;
    std::vector<shell::ResizeDirection> resizes;

    void close() override {}
    void start_drag() override { ++drags; }
    void start_resize(shell::ResizeDirection d) override { resizes.push_back(d); }
    void minimise() override { ++minimised; }
    void set_maximised(bool m) override { maximise_requests.push_back(m); }
    bool maximised() const override { return is_maximised; }
    bool full_screen() const override { return is_full_screen; }
    void request_screenshot() override {}
    void request_repaint() override {}
    void request_repaint_after(std::chrono::milliseconds) override {}
    void set_clipboard_text(const std::string&) override {}
    std::string clipboard_text() override { return {}; }
};

class Frames {
public:
    // All frames share one toolkit context, settled at the start of each test: no popup open,
    // no click counting on.
    explicit Frames(float width = 1200, float height = 700) : bridge_(shared_bridge()), width_(width), height_(height) {
        ImGui::SetCurrentContext(bridge_.context());
        ImGui::GetIO().MouseDoubleClickTime = 0.3f;
        pause([] {
            ImGuiContext& g = *ImGui::GetCurrentContext();
            if (g.OpenPopupStack.Size > 0) ImGui::ClosePopupToLevel(0, false);
        });
    }

    // One frame: the pointer at mouse with the primary (and middle) button as given; returns the
    // program's own shapes (not the toolkit's meshes).
    std::vector<paint::Shape> frame(ImVec2 mouse, bool down, const std::function<void()>& body, bool middle = false,
                                    bool right = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = mouse;
        io.MouseDown[0] = down;
        io.MouseDown[1] = right;
        io.MouseDown[2] = middle;
        bridge_.begin_frame(1.0f, width_, height_, 1.0f / 60);
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({width_, height_});
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
        ImGui::Begin("frames", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
        ImGui::PopStyleVar();
        body();
        ImGui::End();
        std::vector<paint::Shape> own;
        for (const paint::ClippedShape& s : bridge_.collect_shapes())
            if (!std::holds_alternative<paint::Shape::Mesh>(s.shape.value)) own.push_back(s.shape);
        return own;
    }
    std::vector<paint::Shape> frame(const std::function<void()>& body) { return frame({-1000, -1000}, false, body); }

    // Hover, press and release at a point; the shapes of the hovered frame.
    std::vector<paint::Shape> click(ImVec2 at, const std::function<void()>& body) {
        auto shapes = frame(at, false, body);
        frame(at, true, body);
        frame(at, false, body);
        return shapes;
    }
    // Frames with the pointer away, long enough that the next press starts a new click count.
    void pause(const std::function<void()>& body) {
        for (int i = 0; i < 30; ++i) frame(body);
    }
    void double_click(ImVec2 at, const std::function<void()>& body) {
        frame(at, false, body);
        frame(at, true, body);
        frame(at, false, body);
        frame(at, true, body);
        frame(at, false, body);
    }
    void middle_click(ImVec2 at, const std::function<void()>& body) {
        frame(at, false, body);
        frame(at, false, body, true);
        frame(at, false, body, false);
    }
    void right_click(ImVec2 at, const std::function<void()>& body) {
        frame(at, false, body);
        frame(at, false, body, false, true);
        frame(at, false, body, false, false);
    }

private:
    static shell::Bridge& shared_bridge() {
        static shell::Bridge* bridge = [] {
            auto* b = new shell::Bridge(4096, 1.0f);
            shell::set_font_definitions(interface_font_definitions());  // with the family "bold"
            return b;
        }();
        return *bridge;
    }

    shell::Bridge& bridge_;
    float width_, height_;
};

// The characters of a laid-out text's first row.
inline std::string text_of(const paint::Shape& shape) {
    const auto* text = std::get_if<paint::Shape::Text>(&shape.value);
    if (!text || text->text->rows.empty()) return {};
    std::string out;
    for (const auto& row : text->text->rows)
        for (const auto& g : row.glyphs) append_utf8(out, g.ch);
    return out;
}

inline std::vector<std::string> texts_of(const std::vector<paint::Shape>& shapes) {
    std::vector<std::string> out;
    for (const auto& s : shapes)
        if (std::holds_alternative<paint::Shape::Text>(s.value)) out.push_back(text_of(s));
    return out;
}

}  // namespace quorvane::ui::testing
