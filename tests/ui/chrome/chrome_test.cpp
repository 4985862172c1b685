/*
 * Checks the resize border, the title bar's dragging and caption buttons, and the shapes it draws.
 * FrameDriver runs a body with a given pointer position and button state and returns the frame's
 * shapes, while RecordingShell notes each request made of the window. Moving, resizing, minimising
 * and maximising go straight to the shell; closing goes out as an Action. Window state is set by
 * hand between steps, and presses are released so that the next one counts as new.
 */
#include "ui/chrome/chrome.h"

#include <gtest/gtest.h>

#include "model/action.h"
#include "model/config.h"
#include "fixtures/frame_driver.h"
#include "ui/records.h"

namespace quorvane::ui {
namespace {

using paint::Point2;
using paint::Rect;
using paint::Shape;
using paint::Srgba8;
using shell::ResizeDirection;
using quorvane::testing::FrameDriver;
using testing::RecordingShell;

TEST(WindowEdge, DirectionAndCursorNearEachEdge) {
    const Rect screen{{0, 0}, {1000, 600}};
    struct Case {
        Point2 p;
        std::optional<ResizeDirection> direction;
        ImGuiMouseCursor cursor;
    };
    // Corners are tested before sides in effect: {2, 598} is 2 from the left and 600 − 598 = 2
    // from the bottom, so it is SouthWest and takes the diagonal cursor.
    const Case cases[] = {
        {{1, 1}, ResizeDirection::NorthWest, ImGuiMouseCursor_ResizeNWSE},
        {{2, 598}, ResizeDirection::SouthWest, ImGuiMouseCursor_ResizeNESW},
        {{3.9f, 300}, ResizeDirection::West, ImGuiMouseCursor_ResizeEW},
        {{500, 1}, ResizeDirection::North, ImGuiMouseCursor_ResizeNS},
        {{500, 599}, ResizeDirection::South, ImGuiMouseCursor_ResizeNS},
        {{999, 0}, ResizeDirection::NorthEast, ImGuiMouseCursor_ResizeNESW},
        {{999, 599}, ResizeDirection::SouthEast, ImGuiMouseCursor_ResizeNWSE},
        {{997, 300}, ResizeDirection::East, ImGuiMouseCursor_ResizeEW},
        {{500, 300}, std::nullopt, ImGuiMouseCursor_Arrow},
        // Exactly 4 points from an edge is outside the border.
        {{4, 300}, std::nullopt, ImGuiMouseCursor_Arrow},
        {{996, 300}, std::nullopt, ImGuiMouseCursor_Arrow},
        {{500, 4}, std::nullopt, ImGuiMouseCursor_Arrow},
        {{500, 596}, std::nullopt, ImGuiMouseCursor_Arrow},
    };
    for (const Case& c : cases) {
        const auto edge = window_edge_at(screen, c.p);
        ASSERT_EQ(edge.has_value(), c.direction.has_value()) << c.p.x << "," << c.p.y;
        // Without an edge there is nothing to dereference, so the cursor column of those rows is
        // not compared.
        if (!edge) continue;
        EXPECT_EQ(edge->direction, *c.direction) << c.p.x << "," << c.p.y;
        EXPECT_EQ(edge->cursor, c.cursor) << c.p.x << "," << c.p.y;
    }
}

TEST(WindowEdge, PressAtTheBorderBeginsResizingUnlessMaximisedOrFullScreen) {
    FrameDriver frames(1000, 600);
    RecordingShell shell;
    const auto body = [&] { handle_window_edge_resize(shell); };
    // 998 lies 2 points from the right edge at 1000, well inside the border.
    frames.frame({998, 300}, false, body);
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_ResizeEW);
    EXPECT_TRUE(shell.resizes.empty());  // hovering alone does not resize
    frames.frame({998, 300}, true, body);
    EXPECT_EQ(shell.resizes, std::vector<ResizeDirection>{ResizeDirection::East});
    frames.frame({998, 300}, true, body);  // held, not pressed again
    EXPECT_EQ(shell.resizes.size(), 1u);
    // Let go, so the presses in the loop below are new ones and not the same press still held.
    frames.frame({998, 300}, false, body);

    for (bool maximised : {true, false}) {
        SCOPED_TRACE(maximised ? "maximised" : "full screen");
        // Exactly one of the two flags is set in each turn, so each is shown to stop the resizing
        // by itself.
        shell.is_maximised = maximised;
        shell.is_full_screen = !maximised;
        frames.frame({998, 300}, false, body);
        EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Arrow);
        frames.frame({998, 300}, true, body);
        // Still the one resize from before the loop; neither press added another.
        EXPECT_EQ(shell.resizes.size(), 1u);
        frames.frame({998, 300}, false, body);
    }
}

class TitleBar : public ::testing::Test {
protected:
    FrameDriver frames{1000, 600};
    RecordingShell shell;
    Config config;
    std::vector<Action> actions;
    const Rect bar{{0, 0}, {1000, 29}};

    std::function<void()> body() {
        // Captures the fixture and not copies, so each frame sees the current shell state and
        // `actions` keeps growing until a test clears it.
        return [this] { show_title_bar(bar, nullptr, config, actions, shell); };
    }
};

TEST_F(TitleBar, FreePartMovesAndDoubleClickToggles) {
    frames.double_click({600, 14}, body());
    EXPECT_EQ(shell.maximise_requests, std::vector<bool>{true});
    shell.is_maximised = true;
    // Lets the double-click time pass, so the next pair of clicks is not joined to the last one.
    frames.pause(body());
    frames.double_click({600, 14}, body());
    EXPECT_EQ(shell.maximise_requests, (std::vector<bool>{true, false}));
    EXPECT_EQ(shell.drags, 0);

    // A drag that starts on the free part moves the window, once.
    frames.pause(body());
    frames.frame({600, 14}, false, body());
    frames.frame({600, 14}, true, body());
    frames.frame({620, 16}, true, body());
    // A second move with the button still down: the request to move the window must not be
    // repeated.
    frames.frame({640, 18}, true, body());
    frames.frame({640, 18}, false, body());
    EXPECT_EQ(shell.drags, 1);
    EXPECT_TRUE(actions.empty());
}

TEST_F(TitleBar, CaptionButtonsDoNotMoveTheWindow) {
    const auto drag_from = [&](ImVec2 at) {
        frames.frame(at, false, body());
        frames.frame(at, true, body());
        // The release falls off the pressed button. From the close button, 978 − 30 = 948 is over
        // the maximise button, which must not take it as a click either.
        frames.frame({at.x - 30, at.y + 10}, true, body());
        frames.frame({at.x - 30, at.y + 10}, false, body());
    };
    // The buttons are 45 wide from the right edge, so their centres lie near 22, 67 and 112 from
    // it.
    drag_from({1000 - 22, 14});   // close
    drag_from({1000 - 67, 14});   // maximise
    drag_from({1000 - 112, 14});  // minimise
    EXPECT_EQ(shell.drags, 0);

    frames.click({1000 - 112, 14}, body());
    // Exactly 1 also shows that the drag begun on this button did not minimise.
    EXPECT_EQ(shell.minimised, 1);
    frames.click({1000 - 67, 14}, body());
    EXPECT_EQ(shell.maximise_requests, std::vector<bool>{true});
    ASSERT_TRUE(actions.empty());
    frames.click({1000 - 22, 14}, body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Action::Quit>(actions[0].value));
    EXPECT_EQ(shell.drags, 0);
}

// Keeps the drawing order, which the checks by index below depend on.
std::vector<Shape::Rectangle> rectangles(const std::vector<Shape>& shapes) {
    std::vector<Shape::Rectangle> out;
    for (const auto& s : shapes)
        if (auto* r = std::get_if<Shape::Rectangle>(&s.value)) out.push_back(*r);
    return out;
}

std::vector<Shape::Path> paths(const std::vector<Shape>& shapes) {
    std::vector<Shape::Path> out;
    for (const auto& s : shapes)
        if (auto* p = std::get_if<Shape::Path>(&s.value)) out.push_back(*p);
    return out;
}

TEST_F(TitleBar, HoverFillsAndGlyphs) {
    struct Case {
        float x;
        Rect button;
        Srgba8 fill;
    };
    const Case cases[] = {
        {1000 - 22, {{955, 0}, {1000, 29}}, {0xe8, 0x11, 0x23, 0xff}},
        {1000 - 67, {{910, 0}, {955, 29}}, {110, 110, 110, 40}},
        {1000 - 112, {{865, 0}, {910, 29}}, {110, 110, 110, 40}},
    };
    for (const Case& c : cases) {
        // The first frame brings the pointer over the button and the second, with the hover
        // settled, is the one examined.
        frames.frame({c.x, 14}, false, body());
        const auto shapes = frames.frame({c.x, 14}, false, body());
        const auto rects = rectangles(shapes);
        ASSERT_EQ(rects.size(), 3u) << c.x;  // the bar, the mark's square, the hovered button
        EXPECT_EQ(rects[0].fill, (Srgba8{0x07, 0x47, 0xa6, 0xff}));
        EXPECT_EQ(rects[2].rect, c.button);
        // The close button has an opaque fill of its own, while the other two share a translucent
        // grey.
        EXPECT_EQ(rects[2].fill, c.fill);
        for (const auto& s : shapes)
            if (auto* seg = std::get_if<Shape::Segment>(&s.value)) {
                EXPECT_EQ(seg->stroke.colour, Srgba8::white());
            }
    }

    // Restored: one square; maximised: the restore glyph of a square and an open polyline.
    auto glyphs = paths(frames.frame(body()));
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_TRUE(glyphs[0].closed);
    // The maximise button's centre is ((910 + 955) / 2, 29 / 2) = (932.5, 14.5), and the square
    // starts 5 left of and 5 above it.
    EXPECT_EQ(glyphs[0].points.front(), (Point2{932.5f - 5, 14.5f - 5}));
    shell.is_maximised = true;
    glyphs = paths(frames.frame(body()));
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_TRUE(glyphs[0].closed);
    // Only 2 above the centre now, so this square starts 3 lower than the restored one and leaves
    // room for the open polyline.
    EXPECT_EQ(glyphs[0].points.front(), (Point2{932.5f - 5, 14.5f - 2}));
    EXPECT_FALSE(glyphs[1].closed);
    EXPECT_EQ(glyphs[1].points.size(), 5u);
}

}  // namespace
}  // namespace quorvane::ui
