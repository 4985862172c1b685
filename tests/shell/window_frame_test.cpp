/*
 * Checks the hit test at the window's edges, the arithmetic of resizing and the way queued input
 * is spread over ImGui frames, all without opening a window. The first two run tables through
 * edge_at and resized_window. For the queue, apply_input_events takes events from the front and
 * returns how many, and the test erases those and offers the rest to the next frame. ImGui's io is
 * shared by all the cases, so each begins by clearing keys, buttons and pointer.
 */
#include "shell/window_frame.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstring>

#include "fixtures/ui_context.h"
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
    // The far sides follow the same strict rule: 100 − 96 = 4 and 80 − 76 = 4 are outside, while
    // 100 − 99 = 1 is inside. Where two borders meet, the corner wins over either side.
    for (const Case& c : cases) EXPECT_EQ(edge_at(c.x, c.y, 100, 80, kResizeBorder), c.want) << c.x << "," << c.y;
}

TEST(WindowFrame, ResizingMovesOnlyTheDraggedEdgesAndKeepsTheMinimum) {
    using D = ResizeDirection;
    // The order is x, y, width, height, so the right edge starts at 500 and the bottom at 400.
    const WindowRect start{100, 100, 400, 300};
    struct Case {
        D direction;
        int dx, dy;
        WindowRect want;
    };
    // A drag of the west or north edge changes position and size together, to hold the opposite
    // edge still: West by 50 gives x 150 and width 350, which still ends at 500. At the minimum
    // the position stops too: West by 300 would leave a width of 100, so the width is held at 200
    // and x at 500 − 200 = 300. North by 250 stops likewise at y 400 − 150 = 250.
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

class InputQueue : public ::testing::Test {
protected:
    // ImGui::GetIO needs a current context, so one is set up before the test body runs.
    void SetUp() override { testing::ui_context(); }
};

TextEvent text(const char* s) {
    TextEvent t;
    // Copies no terminator, so the string must fit in `utf8`, and the bytes after it stay as
    // TextEvent starts them.
    std::memcpy(t.utf8.data(), s, std::strlen(s));
    return t;
}

// What the toolkit holds after one frame's share of the queue.
struct Frame {
    // Events taken from the front of the queue. It can be 0 when the frame only moves the pointer.
    std::size_t applied;
    std::vector<int> keys_down;
    Modifiers held;
    std::u32string typed;  // characters handed over in this frame
    bool primary_down = false;
    // A negative value means that the position is not compared.
    float x = -1;  // pointer position, when checked
};

TEST_F(InputQueue, EventsGoInOrderOneChangeOfEachKeyOrButtonPerFrame) {
    ImGuiIO& io = ImGui::GetIO();
    const int a = SDL_SCANCODE_A, b = SDL_SCANCODE_B, s = SDL_SCANCODE_S, back = SDL_SCANCODE_BACKSPACE;
    const int ctrl = SDL_SCANCODE_LCTRL, shift = SDL_SCANCODE_LSHIFT;
    const Modifiers none, with_ctrl{true}, ctrl_shift{true, true};
    const auto key = [](int code, bool down, Modifiers m = {}) { return InputEvent{KeyEvent{code, down, m}}; };
    const auto button = [](float x, bool down) { return InputEvent{PointerButtonEvent{x, 5, PointerButton::Primary, down}}; };
    struct Case {
        const char* what;
        std::vector<InputEvent> events;
        std::vector<Frame> frames;
    };
    // A frame ends before the second change of a key. In the quick Ctrl+S, the presses of Ctrl and
    // S fit together, but S going up would be its second change, so it waits with all behind it: 2
    // events, then 2. After Backspace goes down its release waits, and the next frame takes that
    // release, the U press and its text, 3 events. A press away from the pointer first moves the
    // pointer and stays queued, so that frame applies 0 events.
    const Case cases[] = {
        {"a press and its release", {key(a, true), key(a, false)}, {{1, {a}, none, U""}, {1, {}, none, U""}}},
        {"held key repeats change nothing", {key(a, true), key(a, true), key(a, true)}, {{3, {a}, none, U""}}},
        {"a quick Ctrl+S keeps its Ctrl",
         {key(ctrl, true), key(s, true, with_ctrl), key(s, false, with_ctrl), key(ctrl, false)},
         {{2, {ctrl, s}, with_ctrl, U""}, {2, {}, none, U""}}},
        {"Ctrl let go before the key: the press still has it",
         {key(ctrl, true), key(s, true, with_ctrl), key(ctrl, false), key(s, false)},
         {{2, {ctrl, s}, with_ctrl, U""}, {2, {}, none, U""}}},
        {"Ctrl+Shift+B with Shift let go at once",
         {key(ctrl, true), key(shift, true, with_ctrl), key(b, true, ctrl_shift), key(shift, false, with_ctrl),
          key(b, false, with_ctrl), key(ctrl, false)},
         {{3, {ctrl, shift, b}, ctrl_shift, U""}, {3, {}, none, U""}}},
        {"a letter typed after Backspace waits for it",
         {key(back, true), key(back, false), key(SDL_SCANCODE_U, true), text("u"), key(SDL_SCANCODE_U, false)},
         {{1, {back}, none, U""}, {3, {SDL_SCANCODE_U}, none, U"u"}, {1, {}, none, U""}}},
        {"typing goes a key at a time with its character",
         {key(a, true), text("a"), key(a, false), key(b, true), text("b"), key(b, false)},
         {{2, {a}, none, U"a"}, {3, {b}, none, U"b"}, {1, {}, none, U""}}},
        {"a quick click comes after the hover: the move, the press, the release",
         {InputEvent{PointerMoved{10, 5}}, button(10, true), button(10, false)},
         {{1, {}, none, U"", false, 10}, {1, {}, none, U"", true, 10}, {1, {}, none, U"", false, 10}}},
        {"a press somewhere else first takes the pointer there",
         {button(10, true), InputEvent{PointerMoved{30, 5}}, InputEvent{PointerMoved{40, 5}}},
         {{0, {}, none, U"", false, 10}, {1, {}, none, U"", true, 10}, {2, {}, none, U"", true, 40}}},
        {"a move after the wheel waits, so the turn scrolls where it was",
         {InputEvent{PointerMoved{10, 5}}, InputEvent{WheelEvent{0, -1}}, InputEvent{PointerMoved{50, 5}}},
         {{2, {}, none, U"", false, 10}, {1, {}, none, U"", false, 50}}},
    };
    for (const Case& c : cases) {
        // A key or button left down by the last case would look like a held one here and change
        // how many events fit.
        std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
        std::fill(std::begin(io.MouseDown), std::end(io.MouseDown), false);
        io.MousePos = {-1, -1};
        std::vector<InputEvent> pending = c.events;
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            const Frame& want = c.frames[f];
            // No ImGui frame runs here to empty the character queue, so it is emptied by hand and
            // holds this frame's text alone.
            io.InputQueueCharacters.resize(0);
            const std::size_t applied = apply_input_events(io, pending);
            EXPECT_EQ(applied, want.applied) << c.what << ", frame " << f;
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(applied));
            std::vector<int> down;
            for (int k = 0; k < IM_ARRAYSIZE(io.KeysDown); ++k)
                if (io.KeysDown[k]) down.push_back(k);
            std::vector<int> keys = want.keys_down;
            // The tables list keys in the order they were typed, while `down` is gathered in
            // ascending scancode order.
            std::sort(keys.begin(), keys.end());
            EXPECT_EQ(down, keys) << c.what << ", frame " << f;
            EXPECT_EQ(io.KeyCtrl, want.held.ctrl) << c.what << ", frame " << f;
            EXPECT_EQ(io.KeyShift, want.held.shift) << c.what << ", frame " << f;
            std::u32string typed;
            for (ImWchar ch : io.InputQueueCharacters) typed += static_cast<char32_t>(ch);
            EXPECT_EQ(typed, want.typed) << c.what << ", frame " << f;
            EXPECT_EQ(io.MouseDown[0], want.primary_down) << c.what << ", frame " << f;
            if (want.x >= 0) {
                EXPECT_EQ(io.MousePos.x, want.x) << c.what << ", frame " << f;
            }
        }
        // The listed frames must use up the whole queue; an event left over means that the input
        // took longer than expected.
        EXPECT_TRUE(pending.empty()) << c.what;
    }
}

}  // namespace
}  // namespace quorvane::shell
