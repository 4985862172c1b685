/*
 * Opens real SDL windows through run_shell and checks what comes out: frames, injected clicks, the
 * screenshot, wake-ups from another thread, environment changes and the error for a window that
 * cannot be made. An app lives inside run_shell, so its results leave through pointers written in
 * its destructor or through locals captured by the creation callback, and the tests judge them
 * after run_shell has returned. The tests that need a window skip when DISPLAY is unset, and a
 * Watchdog turns a stuck loop into a failed check. The environment is shared by the whole process,
 * so tests that change it must undo that before the next one runs.
 */
#include "shell/shell.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include <unistd.h>

#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"
#include "shell/bridge.h"

namespace quorvane::shell {
namespace {

WindowOptions small_window() {
    WindowOptions options;
    options.title = "Quorvane teste";
    options.inner_width = 320;
    options.inner_height = 200;
    options.min_width = 100;
    options.min_height = 100;
    options.active = false;
    options.level = WindowLevel::AlwaysOnBottom;
    return options;
}

// Goes by DISPLAY alone, so a Wayland session without that variable counts as having no display.
bool has_display() { return std::getenv("DISPLAY") != nullptr; }

// Quits the loop if a test would otherwise wait for ever; `fired` tells that it had to.
struct Watchdog {
    // Shared by the test's thread and the watchdog's without a lock, hence atomic. Declared before
    // `thread`, so both are initialised before the lambda can read them.
    std::atomic<bool> done{false}, fired{false};
    std::thread thread{[this] {
        // 400 sleeps of 50 ms allow about 20 seconds. Polling `done` keeps the join in the
        // destructor down to about one sleep.
        for (int i = 0; i < 400 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (done) return;
        fired = true;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        // SDL_PushEvent may be called from any thread and copies the event, so a local that dies
        // here is enough.
        SDL_PushEvent(&quit);
    }};
    ~Watchdog() {
        // Must come before the join, or a test that passed would sit out the full 20 seconds.
        done = true;
        thread.join();
    }
};

// Follows a script keyed on `frames`: the clipboard in frame 1, pushed SDL events in frame 2, the
// hook's click once 3 and 4 updates are done, the screenshot request in frame 8, and the close in
// the later frame that brings the image.
struct ScreenshotApp : ShellApp {
    int frames = 0;
    bool clicked = false;
    bool exited = false;
    std::optional<WindowImage> image;
    float pixels_per_point = 0;
    ImVec2 button_centre{-1, -1};
    std::vector<std::string> dropped;
    std::string clipboard;
    bool ctrl_s = false;

    void raw_input_hook(RawInput& input) override {
        // Clicks the button the way a user would: press in one frame, release in the next.
        if (frames == 3 || frames == 4) {
            // `frames` is the number of updates already done, so the button has been drawn and
            // measured by now. The last field is true at 3 (press) and false at 4 (release).
            input.events.push_back(PointerMoved{button_centre.x, button_centre.y});
            input.events.push_back(
                PointerButtonEvent{button_centre.x, button_centre.y, PointerButton::Primary, frames == 3});
        }
    }

    void update(const RawInput& input, ShellControl& control) override {
        ++frames;
        pixels_per_point = input.pixels_per_point;
        dropped.insert(dropped.end(), input.dropped_files.begin(), input.dropped_files.end());
        // Fills the whole screen from the origin, so the square's coordinates below are also the
        // ones the test samples in the image.
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({input.screen_width, input.screen_height});
        ImGui::Begin("principal", nullptr, ImGuiWindowFlags_NoDecoration);
        if (ImGui::Button("Clique aqui", {120, 30})) clicked = true;
        ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        // Measured from the drawn item, so the click still lands if the style's padding changes.
        button_centre = {(min.x + max.x) / 2, (min.y + max.y) / 2};
        paint::Shape::Rectangle square;
        square.rect = {{200, 100}, {240, 140}};
        square.fill = {255, 0, 0, 255};
        add_shape(square);
        ImGui::End();
        if (frames == 1) {
            control.set_clipboard_text("área de transferência");
            clipboard = control.clipboard_text();
        }
        if (ImGui::IsKeyPressed(SDL_SCANCODE_S, false) && ImGui::GetIO().KeyCtrl) ctrl_s = true;
        if (frames == 2) {
            // A whole Ctrl+S typed between two frames.
            for (auto [key, down] : {std::pair{SDL_SCANCODE_LCTRL, true}, {SDL_SCANCODE_S, true},
                                     {SDL_SCANCODE_S, false}, {SDL_SCANCODE_LCTRL, false}}) {
                // Only the type and the scancode are set. The modifier field stays zero, so
                // nothing in the S event itself says that Ctrl is held; that comes from the LCTRL
                // press pushed before it.
                SDL_Event event{};
                event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
                event.key.keysym.scancode = key;
                SDL_PushEvent(&event);
            }
            SDL_Event drop{};
            drop.type = SDL_DROPFILE;
            // In SDL 2 the receiver of a drop event frees the name with SDL_free, so it has to
            // come from SDL's allocator and not be a literal.
            drop.drop.file = SDL_strdup("/tmp/pasta solta");
            SDL_PushEvent(&drop);
        }
        // Comes before the requests below, so the frame that carries the image closes and asks for
        // nothing more.
        if (input.screenshot) {
            image = *input.screenshot;
            control.close();
            return;
        }
        if (frames == 8) control.request_screenshot();
        // Keeps frames coming. Without it the loop could go idle before frame 8 and the watchdog
        // would have to end it.
        control.request_repaint();
    }

    void on_exit() override { exited = true; }
};

TEST(Shell, RunsFramesTakesInjectedClicksAndDeliversTheWindowImage) {
    if (!has_display()) GTEST_SKIP() << "no display";
    Watchdog watchdog;
    bool exited = false;
    int frames = 0;
    bool clicked = false;
    std::optional<WindowImage> image;
    float ppp = 0;
    std::vector<std::string> dropped;
    std::string clipboard;
    bool ctrl_s = false;
    // Its pointers hide the base's fields of the same names, hence the qualified reads in the
    // destructor. Copying at destruction, and not in update, is what lets the test see the flag
    // that on_exit sets.
    struct Probe : ScreenshotApp {
        bool* exited;
        int* frames;
        bool* clicked;
        std::optional<WindowImage>* image;
        float* ppp;
        std::vector<std::string>* dropped;
        std::string* clipboard;
        bool* ctrl_s;
        ~Probe() override {
            *ctrl_s = ScreenshotApp::ctrl_s;
            *clipboard = ScreenshotApp::clipboard;
            *exited = ScreenshotApp::exited;
            *frames = ScreenshotApp::frames;
            *clicked = ScreenshotApp::clicked;
            *image = ScreenshotApp::image;
            *ppp = ScreenshotApp::pixels_per_point;
            *dropped = ScreenshotApp::dropped;
        }
    };
    auto error = run_shell(small_window(), [&](CreationContext& context) -> std::unique_ptr<ShellApp> {
        EXPECT_TRUE(context.ui);
        EXPECT_TRUE(context.request_repaint);
        auto probe = std::make_unique<Probe>();
        // All eight pointers must be set before the probe is handed over, since its destructor
        // writes through each without a check.
        probe->exited = &exited;
        probe->frames = &frames;
        probe->clicked = &clicked;
        probe->image = &image;
        probe->ppp = &ppp;
        probe->dropped = &dropped;
        probe->clipboard = &clipboard;
        probe->ctrl_s = &ctrl_s;
        return probe;
    });
    ASSERT_FALSE(error) << *error;
    EXPECT_FALSE(watchdog.fired);
    EXPECT_TRUE(exited);
    EXPECT_TRUE(clicked);
    // Frame 8 looks for the image before it asks for one, so the image can arrive in frame 9 at
    // the earliest.
    EXPECT_GT(frames, 8);
    EXPECT_EQ(dropped, std::vector<std::string>{"/tmp/pasta solta"});
    EXPECT_EQ(clipboard, "área de transferência");
    EXPECT_TRUE(ctrl_s) << "a chord typed within one frame keeps its Ctrl";
    ASSERT_TRUE(image);
    // The window is sized in points and the image in pixels: at 1.5 pixels per point, 320 × 200
    // becomes 480 × 300.
    EXPECT_EQ(image->width, static_cast<int>(std::lround(320 * ppp)));
    EXPECT_EQ(image->height, static_cast<int>(std::lround(200 * ppp)));
    ASSERT_EQ(image->rgba.size(), static_cast<std::size_t>(image->width * image->height * 4));
    auto pixel = [&](float x, float y) {
        // Rows are packed with four bytes a pixel. At one pixel per point, (220, 120) is byte (120
        // × 320 + 220) × 4 = 154480, in the middle of the square.
        std::size_t at = (static_cast<std::size_t>(y * ppp) * image->width + static_cast<std::size_t>(x * ppp)) * 4;
        return std::array<int, 3>{image->rgba[at], image->rgba[at + 1], image->rgba[at + 2]};
    };
    EXPECT_EQ(pixel(220, 120), (std::array<int, 3>{255, 0, 0})) << "the App's own shape";
    // A point outside the square, so an image that is red all over fails.
    EXPECT_NE(pixel(300, 20), (std::array<int, 3>{255, 0, 0}));
}

struct IdleApp : ShellApp {
    RepaintRequest repaint;
    std::thread worker;
    int frames = 0;
    explicit IdleApp(RepaintRequest r) : repaint(std::move(r)) {}
    ~IdleApp() override {
        // Destroying a std::thread that is still joinable terminates the process.
        if (worker.joinable()) worker.join();
    }
    void update(const RawInput&, ShellControl& control) override {
        ++frames;
        if (frames == 1) {
            // Nothing asks for frames now; a worker's request must wake the loop.
            worker = std::thread([r = repaint] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                r();
                r();
            });
        }
        if (frames >= 3) control.close();
    }
};

TEST(Shell, AnotherThreadsRepaintRequestWakesTheIdleLoop) {
    if (!has_display()) GTEST_SKIP() << "no display";
    Watchdog watchdog;
    RepaintRequest kept;
    int frames = 0;
    struct Counting : IdleApp {
        int* out;
        Counting(RepaintRequest r, int* o) : IdleApp(std::move(r)), out(o) {}
        // `frames` here is IdleApp's field, found before the test's local. This runs before the
        // base joins the worker, which never touches that count.
        ~Counting() override { *out = frames; }
    };
    auto error = run_shell(small_window(), [&](CreationContext& context) -> std::unique_ptr<ShellApp> {
        kept = context.request_repaint;
        return std::make_unique<Counting>(context.request_repaint, &frames);
    });
    ASSERT_FALSE(error) << *error;
    EXPECT_FALSE(watchdog.fired);
    EXPECT_GE(frames, 3);
    kept();  // harmless once the window is gone
}

// Other threads (loads starting git) read the environment while the window opens: once it is
// prepared, opening the window changes none of it.
TEST(Shell, AWindowWithItsEnvironmentPreparedLeavesTheEnvironmentAlone) {
    if (!has_display()) GTEST_SKIP() << "no display";
    Watchdog watchdog;
    WindowOptions options = small_window();
    options.app_id = "quorvane-teste-ambiente";
    // Start unset, so the value checked below comes from prepare_window_environment and not from
    // the shell that ran the test.
    unsetenv("SDL_VIDEO_X11_WMCLASS");
    unsetenv("SDL_VIDEO_WAYLAND_WMCLASS");
    prepare_window_environment(options);
    ASSERT_STREQ(std::getenv("SDL_VIDEO_X11_WMCLASS"), "quorvane-teste-ambiente");
    // setenv can move the array when it adds an entry, so the address is compared as well as the
    // strings.
    char** const before = environ;
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) entries.emplace_back(*e);
    bool same = false;
    auto error = run_shell(options, [&](CreationContext& context) -> std::unique_ptr<ShellApp> {
        std::vector<std::string> now;
        for (char** e = environ; *e; ++e) now.emplace_back(*e);
        // Read inside the callback, which runs once the window has been made, so the opening
        // itself is covered.
        same = environ == before && now == entries;
        return std::make_unique<IdleApp>(context.request_repaint);
    });
    ASSERT_FALSE(error) << *error;
    EXPECT_FALSE(watchdog.fired);
    EXPECT_TRUE(same);
    unsetenv("SDL_VIDEO_X11_WMCLASS");
    unsetenv("SDL_VIDEO_WAYLAND_WMCLASS");
}

// The compose cache's folder is the user's alone, or the X library does not use it; a folder the
// user named is kept.
TEST(Shell, PreparedEnvironmentNamesAComposeCacheOfTheUsersAlone) {
    testing::TempDir temp;
    // No window is opened in this test, so it also runs where there is no display.
    testing::ScopedEnv display("DISPLAY", ":0");
    WindowOptions options = small_window();
    options.compose_cache = temp.path() / "cache" / "compose";
    {
        testing::ScopedEnv unset("XCOMPOSECACHE", nullptr);
        prepare_window_environment(options);
        ASSERT_NE(std::getenv("XCOMPOSECACHE"), nullptr);
        EXPECT_EQ(std::filesystem::path(std::getenv("XCOMPOSECACHE")), options.compose_cache);
        EXPECT_EQ(std::filesystem::status(options.compose_cache).permissions(), std::filesystem::perms::owner_all);
        // A folder left open to others is closed again.
        std::filesystem::permissions(options.compose_cache, std::filesystem::perms::all);
        // A variable that is already set is kept, as the next block shows, so the second call
        // would otherwise pass over the folder.
        unsetenv("XCOMPOSECACHE");
        prepare_window_environment(options);
        EXPECT_EQ(std::filesystem::status(options.compose_cache).permissions(), std::filesystem::perms::owner_all);
    }
    {
        testing::ScopedEnv named("XCOMPOSECACHE", "/elsewhere");
        options.compose_cache = temp.path() / "other";
        prepare_window_environment(options);
        EXPECT_STREQ(std::getenv("XCOMPOSECACHE"), "/elsewhere");
        EXPECT_FALSE(std::filesystem::exists(options.compose_cache));
    }
}

TEST(Shell, ReportsAWindowThatCannotBeMade) {
    const char* display = std::getenv("DISPLAY");
    // Copied before setenv, which may invalidate the pointer that getenv gave.
    std::string saved = display ? display : "";
    setenv("DISPLAY", ":9999", 1);
    bool created = false;
    auto error = run_shell(small_window(), [&](CreationContext&) -> std::unique_ptr<ShellApp> {
        created = true;
        return nullptr;
    });
    // Restored ahead of the assertions: a failing ASSERT returns at once and would leave the false
    // display to later tests.
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    EXPECT_FALSE(created);
}

}  // namespace
}  // namespace quorvane::shell
