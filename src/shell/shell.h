#pragma once
// The application shell: one SDL2 window with an OpenGL context and the event loop that calls the
// application object once per frame. This header is the contract between the shell and the App.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "paint/text/fonts.h"

struct ImGuiContext;

namespace quorvane::shell {

// An 8-bit RGBA image, rows from the top.
struct WindowImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

enum class WindowLevel { Normal, AlwaysOnBottom };

struct WindowOptions {
    std::string title = "Quorvane";
    std::string app_id = "quorvane";
    float inner_width = 1366;  // points
    float inner_height = 740;
    float min_width = 900;
    float min_height = 560;
    std::optional<WindowImage> icon;
    bool resizable = true;
    bool decorated = false;
    bool drag_and_drop = true;
    std::optional<bool> active;  // set false: the window does not take the focus when it opens
    WindowLevel level = WindowLevel::Normal;
    // The App's fonts: read, and their store made, on a thread of their own while the window
    // opens; CreationContext::fonts hands the definitions to the App, which installs them.
    std::function<paint::FontDefinitions()> fonts;
    // A folder of the program's own where the X library keeps the compose sequences it parsed, so
    // that a later start reads them instead of the system's table; empty for none.
    std::filesystem::path compose_cache;
};

// Pointer events that arrived since the last frame, in points. The App's raw-input hook may append
// events; they reach the toolkit after everything the window has queued.
struct PointerMoved {
    float x = 0, y = 0;
};
enum class PointerButton { Primary, Secondary, Middle };
struct PointerButtonEvent {
    float x = 0, y = 0;
    PointerButton button = PointerButton::Primary;
    bool pressed = false;
    bool ctrl = false, shift = false, alt = false;
};
using RawEvent = std::variant<PointerMoved, PointerButtonEvent>;

struct RawInput {
    std::vector<RawEvent> events;            // pointer events since the last frame
    std::vector<std::string> dropped_files;  // paths dropped on the window since the last frame
    bool focused = true;                     // the window has the keyboard focus
    bool focus_gained = false;               // it gained the focus since the last frame
    std::optional<WindowImage> screenshot;   // the window image asked for earlier, when it arrived
    float pixels_per_point = 1.0f;
    float screen_width = 0, screen_height = 0;  // inner size in points
};

enum class ResizeDirection { North, South, East, West, NorthEast, NorthWest, SouthEast, SouthWest };

// Window commands and frame requests, usable from the UI thread during a frame.
class ShellControl {
public:
    virtual ~ShellControl() = default;
    virtual void close() = 0;
    virtual void start_drag() = 0;
    virtual void start_resize(ResizeDirection direction) = 0;
    virtual void minimise() = 0;
    virtual void set_maximised(bool maximised) = 0;
    virtual bool maximised() const = 0;
    virtual bool full_screen() const = 0;
    virtual void request_screenshot() = 0;  // the image arrives in a later frame's RawInput
    virtual void request_repaint() = 0;
    virtual void request_repaint_after(std::chrono::milliseconds delay) = 0;
    virtual void set_clipboard_text(const std::string& text) = 0;
    virtual std::string clipboard_text() = 0;
};

// Thread-safe: any thread may ask for a new frame (workers do after each message they send).
using RepaintRequest = std::function<void()>;

class ShellApp {
public:
    virtual ~ShellApp() = default;
    // Called before each frame with that frame's raw input, which the hook may edit.
    virtual void raw_input_hook(RawInput& input) { (void)input; }
    // One frame: the toolkit frame is open (ImGui::NewFrame has run); the App draws and acts.
    virtual void update(const RawInput& input, ShellControl& control) = 0;
    // After each frame, once its picture is on the screen (painted and presented, or already there).
    virtual void frame_shown() {}
    // The window is closing; called once before the App is dropped.
    virtual void on_exit() {}
};

struct CreationContext {
    ImGuiContext* ui = nullptr;
    RepaintRequest request_repaint;
    float pixels_per_point = 1.0f;
    std::optional<paint::FontDefinitions> fonts;  // those WindowOptions::fonts read
};

using AppCreator = std::function<std::unique_ptr<ShellApp>(CreationContext& context)>;

// Sets what the window system reads from the process environment (the window's class name, the
// compose cache's folder, made here when missing).
// Changing the environment while another thread reads it (a child process being started) is not
// safe: a program that starts threads before its window calls this first; run_shell then leaves
// the environment as it is.
void prepare_window_environment(const WindowOptions& options);

// Opens the window, calls the creator once, runs the event loop until the window closes, calls
// on_exit and drops the App. Returns an error description when the window, its GL context or the
// loop fails.
std::optional<std::string> run_shell(const WindowOptions& options, const AppCreator& creator);

}  // namespace quorvane::shell
