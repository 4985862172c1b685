#include "shell/window_frame.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>

#include "shell/input.h"

namespace quorvane::shell {
namespace {

TEST(WindowFrame, EdgesFollowTheBorderTable) {
    using D = ResizeDirection;
    struct Case {
        float x, y;
        std::optional<D> want;
    };
    // A 100 × 80 window with a border of 4.
    const Case cases[] = {
        {1, 1, D::NorthWest},  {1, 79, D::SouthWest}, {1, 40, D::West},      {50, 1, D::North},
        {50, 79, D::South},    {99, 1, D::NorthEast}, {99, 79, D::SouthEast}, {99, 40, D::East},
        {50, 40, std::nullopt}, {4, 40, std::nullopt},  // exactly 4 from the edge is outside
        {96, 40, std::nullopt}, {50, 76, std::nullopt}, {3.9f, 40, D::West},
    };
    for (const Case& c : cases) EXPECT_EQ(edge_at(c.x, c.y, 100, 80, kResizeBorder), c.want) << c.x << "," << c.y;
}

TEST(WindowFrame, ResizingMovesOnlyTheDraggedEdgesAndKeepsTheMinimum) {
    using D = ResizeDirection;
    const WindowRect start{100, 100, 400, 300};
    struct Case {
        D direction;
        int dx, dy;
        WindowRect want;
    };
    const Case cases[] = {
        {D::East, 50, 20, {100, 100, 450, 300}},
        {D::West, 50, 20, {150, 100, 350, 300}},
        {D::South, 50, 20, {100, 100, 400, 320}},
        {D::North, 50, -20, {100, 80, 400, 320}},
        {D::SouthEast, -10, -10, {100, 100, 390, 290}},
        {D::NorthWest, 10, 10, {110, 110, 390, 290}},
        {D::West, 300, 0, {300, 100, 200, 300}},   // stops at the minimum width
        {D::North, 0, 250, {100, 250, 400, 150}},  // and height
        {D::East, -300, 0, {100, 100, 200, 300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resized_window(start, c.direction, c.dx, c.dy, 200, 150), c.want) << static_cast<int>(c.direction);
}

class PointerEvents : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = ImGui::CreateContext();
        ImGui::SetCurrentContext(context_);
    }
    void TearDown() override { ImGui::DestroyContext(context_); }
    ImGuiContext* context_ = nullptr;
};

TEST_F(PointerEvents, ASecondChangeOfAButtonWaitsForTheNextFrame) {
    ImGuiIO& io = ImGui::GetIO();
    std::vector<RawEvent> click = {PointerMoved{10, 20}, PointerButtonEvent{10, 20, PointerButton::Primary, true},
                                   PointerButtonEvent{10, 20, PointerButton::Primary, false}};
    EXPECT_EQ(apply_pointer_events(io, click), 2u);
    EXPECT_TRUE(io.MouseDown[0]);
    EXPECT_EQ(io.MousePos.x, 10);
    std::vector<RawEvent> rest(click.begin() + 2, click.end());
    EXPECT_EQ(apply_pointer_events(io, rest), 1u);
    EXPECT_FALSE(io.MouseDown[0]);
}

TEST_F(PointerEvents, MovesAfterAPressWaitAndOtherButtonsGoTogether) {
    ImGuiIO& io = ImGui::GetIO();
    std::vector<RawEvent> events = {PointerButtonEvent{5, 5, PointerButton::Primary, true},
                                    PointerButtonEvent{5, 5, PointerButton::Secondary, true}, PointerMoved{8, 8}};
    EXPECT_EQ(apply_pointer_events(io, events), 2u);
    EXPECT_TRUE(io.MouseDown[0]);
    EXPECT_TRUE(io.MouseDown[1]);
    EXPECT_EQ(io.MousePos.x, 5);
    std::vector<RawEvent> moves = {PointerMoved{1, 1}, PointerMoved{2, 3}};
    EXPECT_EQ(apply_pointer_events(io, moves), 2u);
    EXPECT_EQ(io.MousePos.y, 3);
}

TEST_F(PointerEvents, KeyChangesSpreadOverFramesAndChordsKeepTheirModifiers) {
    ImGuiIO& io = ImGui::GetIO();
    const int a = SDL_SCANCODE_A, s = SDL_SCANCODE_S, ctrl = SDL_SCANCODE_LCTRL;
    struct Frame {
        std::size_t applied;
        std::vector<int> down;  // keys down after the frame's events
        bool ctrl;
    };
    struct Case {
        const char* what;
        std::vector<KeyEvent> events;
        std::vector<Frame> frames;
    };
    const Case cases[] = {
        {"press and release in one frame", {{a, true}, {a, false}}, {{1, {a}, false}, {1, {}, false}}},
        {"a second press is not swallowed",
         {{a, true}, {a, false}, {a, true}},
         {{1, {a}, false}, {1, {}, false}, {1, {a}, false}}},
        {"held key repeats change nothing", {{a, true}, {a, true}, {a, true}}, {{3, {a}, false}}},
        {"a whole Ctrl+S chord in one frame",
         {{ctrl, true}, {s, true}, {s, false}, {ctrl, false}},
         {{2, {ctrl, s}, true}, {2, {}, false}}},
    };
    for (const Case& c : cases) {
        std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
        std::vector<KeyEvent> pending = c.events;
        for (const Frame& f : c.frames) {
            std::size_t applied = apply_key_events(io, pending);
            EXPECT_EQ(applied, f.applied) << c.what;
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(applied));
            std::vector<int> down;
            for (int k = 0; k < IM_ARRAYSIZE(io.KeysDown); ++k)
                if (io.KeysDown[k]) down.push_back(k);
            std::vector<int> want = f.down;
            std::sort(want.begin(), want.end());
            EXPECT_EQ(down, want) << c.what;
            EXPECT_EQ(io.KeyCtrl, f.ctrl) << c.what;
        }
        EXPECT_TRUE(pending.empty()) << c.what;
    }
}

}  // namespace
}  // namespace quorvane::shell
