#include "shell/shell.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <future>
#include <mutex>

#include "paint/gl/painter.h"
#include "shell/back_buffer.h"
#include "shell/bridge.h"
#include "shell/driver_preload.h"
#include "shell/input.h"
#include "shell/window_frame.h"
#include "shell/window_level.h"

namespace quorvane::shell {

namespace {

using Clock = std::chrono::steady_clock;

// At most this many frames follow the last input only because the picture still changes.
constexpr int kSettleFrames = 30;

// The texture side most OpenGL contexts allow, which fonts prepared before the context exists
// assume; on a context that allows another, the bridge makes its store again.
constexpr std::size_t kUsualTextureSide = 16384;

// Wakes the event loop from any thread; after the window is gone it does nothing.
struct RepaintSignal {
    std::mutex mutex;
    bool alive = true;
    Uint32 event_type = 0;
    std::atomic<bool> pending{false};

    void raise() {
        if (pending.exchange(true)) return;
        std::lock_guard lock(mutex);
        if (!alive) return;
        SDL_Event event{};
        event.type = event_type;
        // A full queue takes no event: the next request must try again.
        if (SDL_PushEvent(&event) <= 0) pending = false;
    }
};

// The display's scale: its DPI over 96, in quarter steps.
float display_scale(int display) {
    float ddpi = 0;
    if (SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0)) return 1.0f;
    return std::clamp(std::round(ddpi / 96.0f * 4.0f) / 4.0f, 1.0f, 4.0f);
}

SDL_HitTestResult hit_result(ResizeDirection d) {
    switch (d) {
        case ResizeDirection::North: return SDL_HITTEST_RESIZE_TOP;
        case ResizeDirection::South: return SDL_HITTEST_RESIZE_BOTTOM;
        case ResizeDirection::East: return SDL_HITTEST_RESIZE_RIGHT;
        case ResizeDirection::West: return SDL_HITTEST_RESIZE_LEFT;
        case ResizeDirection::NorthEast: return SDL_HITTEST_RESIZE_TOPRIGHT;
        case ResizeDirection::NorthWest: return SDL_HITTEST_RESIZE_TOPLEFT;
        case ResizeDirection::SouthEast: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
        case ResizeDirection::SouthWest: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    }
    return SDL_HITTEST_NORMAL;
}

class Shell final : public ShellControl {
public:
    explicit Shell(const WindowOptions& options) : options_(options) {}
    ~Shell() override { teardown(); }

    std::optional<std::string> open();
    std::optional<std::string> run(const AppCreator& creator);

    // ShellControl
    void close() override { running_ = false; }
    void start_drag() override { begin_move(std::nullopt); }
    void start_resize(ResizeDirection direction) override { begin_move(direction); }
    void minimise() override { SDL_MinimizeWindow(window_); }
    void set_maximised(bool maximised) override {
        if (maximised)
            SDL_MaximizeWindow(window_);
        else
            SDL_RestoreWindow(window_);
    }
    bool maximised() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0; }
    bool full_screen() const override {
        return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
    }
    void request_screenshot() override {
        screenshot_requested_ = true;
        request_repaint();
    }
    void request_repaint() override { repaint_at_ = Clock::now(); }
    void request_repaint_after(std::chrono::milliseconds delay) override {
        auto at = Clock::now() + delay;
        if (!repaint_at_ || at < *repaint_at_) repaint_at_ = at;
    }
    void set_clipboard_text(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }
    std::string clipboard_text() override {
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
    }

private:
    static SDL_HitTestResult SDLCALL hit_test(SDL_Window* window, const SDL_Point* point, void* data);
    void begin_move(std::optional<ResizeDirection> direction);
    void follow_move();
    void handle_event(const SDL_Event& event);
    // Queues an event with the time it happened (SDL's stamp, else now).
    void enqueue(InputEvent input, const std::optional<SDL_Event>& event);
    void frame(ShellApp& app);
    void update_scale();
    paint::gl::ScreenSize drawable_size() const;
    void teardown();
    SDL_Cursor* cursor(ImGuiMouseCursor which);

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_context_ = nullptr;
    bool sdl_started_ = false;
    std::shared_ptr<paint::gl::GlContext> gl_;
    std::unique_ptr<paint::gl::Painter> painter_;
    std::unique_ptr<BackBuffer> back_buffer_;
    std::unique_ptr<Bridge> bridge_;
    std::future<PreparedFonts> fonts_ready_;
    std::optional<paint::FontDefinitions> font_definitions_;  // those prepared, for the App
    std::shared_ptr<RepaintSignal> signal_ = std::make_shared<RepaintSignal>();
    SDL_Cursor* cursors_[ImGuiMouseCursor_COUNT] = {};
    bool cursor_tried_[ImGuiMouseCursor_COUNT] = {};

    float dpi_scale_ = 1.0f;        // window units per point
    float pixels_per_point_ = 1.0f;  // framebuffer pixels per point
    float units_to_points_ = 1.0f;
    bool running_ = true;
    bool shown_ = false;
    std::optional<Clock::time_point> repaint_at_ = Clock::now();
    Clock::time_point last_frame_ = Clock::now();
    bool had_input_ = false;
    bool mouse_captured_ = false;
    // Frames drawn since the last input only because the picture was still settling.
    int settle_frames_ = 0;
    std::uint64_t last_digest_ = 0;
    // What the window shows: a frame that would paint the same picture again is not painted.
    std::optional<std::uint64_t> painted_digest_;
    paint::gl::ScreenSize painted_size_{};

    // Input gathered between frames: everything in order for the toolkit, and the pointer events
    // of it that the App's hook sees.
    std::vector<InputEvent> queue_;
    std::vector<Clock::time_point> queue_times_;  // when each queued event happened
    std::vector<RawEvent> raw_events_;
    RawInput input_;
    std::vector<std::string> dropped_files_;
    bool drop_text_ = false;  // the last key press was a chord: the text it makes is not typing
    bool focused_ = true;
    bool focus_gained_ = false;
    bool screenshot_requested_ = false;
    std::optional<WindowImage> screenshot_;
    std::string clipboard_;

    // A window move or resize that the shell drives itself while the primary button is held.
    struct Move {
        std::optional<ResizeDirection> direction;  // none: moving
        int start_x = 0, start_y = 0;              // global pointer
        WindowRect start;
    };
    std::optional<Move> move_;
};

SDL_HitTestResult SDLCALL Shell::hit_test(SDL_Window* window, const SDL_Point* point, void* data) {
    auto* shell = static_cast<Shell*>(data);
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) return SDL_HITTEST_NORMAL;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    float s = shell->dpi_scale_;
    auto edge = edge_at(point->x / s, point->y / s, w / s, h / s, kResizeBorder);
    return edge ? hit_result(*edge) : SDL_HITTEST_NORMAL;
}

std::optional<std::string> Shell::open() {
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, options_.title.c_str());
    prepare_window_environment(options_);
    if (options_.active == false) SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
    // SDL's events start first: they load a library, which would wait for the driver's loading.
    if (SDL_Init(SDL_INIT_EVENTS) != 0) return std::string("não foi possível iniciar o SDL: ") + SDL_GetError();
    sdl_started_ = true;
    DriverPreload preload;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return std::string("não foi possível iniciar o SDL: ") + SDL_GetError();
    // Without a display SDL falls back to a driver that shows nothing; that is only wanted when
    // asked for by name.
    // SDL also picks it when an earlier start in the same process left a real driver unpicked,
    // so every real driver is tried by name before giving up.
    auto invisible = [] {
        std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        return driver == "offscreen" || driver == "dummy";
    };
    if (invisible() && !SDL_getenv("SDL_VIDEODRIVER")) {
        SDL_VideoQuit();
        bool started = false;
        for (int i = 0; i < SDL_GetNumVideoDrivers() && !started; ++i) {
            std::string name = SDL_GetVideoDriver(i);
            if (name != "offscreen" && name != "dummy") started = SDL_VideoInit(name.c_str()) == 0;
        }
        if (!started) return std::string("nenhuma tela disponível para abrir a janela");
    }

    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    dpi_scale_ = display_scale(0);
    if (options_.fonts) {
        try {
            fonts_ready_ = std::async(std::launch::async, [read = options_.fonts, scale = dpi_scale_] {
                return prepare_fonts(read(), scale, kUsualTextureSide);
            });
        } catch (...) {
            // No thread: the App reads its fonts itself.
        }
    }
    preload.wait();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (options_.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (!options_.decorated) flags |= SDL_WINDOW_BORDERLESS;
    auto units = [&](float points) { return static_cast<int>(std::lround(points * dpi_scale_)); };
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               units(options_.inner_width), units(options_.inner_height), flags);
    if (!window_) return std::string("não foi possível criar a janela: ") + SDL_GetError();
    SDL_SetWindowMinimumSize(window_, units(options_.min_width), units(options_.min_height));
    if (options_.icon && options_.icon->width > 0 && options_.icon->height > 0 &&
        options_.icon->rgba.size() == static_cast<std::size_t>(options_.icon->width * options_.icon->height * 4)) {
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(options_.icon->rgba.data(), options_.icon->width,
                                                               options_.icon->height, 32, options_.icon->width * 4,
                                                               SDL_PIXELFORMAT_ABGR8888);
        if (icon) {
            SDL_SetWindowIcon(window_, icon);
            SDL_FreeSurface(icon);
        }
    }
    if (!options_.decorated && options_.resizable) SDL_SetWindowHitTest(window_, &Shell::hit_test, this);
    SDL_EventState(SDL_DROPFILE, options_.drag_and_drop ? SDL_ENABLE : SDL_DISABLE);

    gl_context_ = SDL_GL_CreateContext(window_);
    if (!gl_context_) return std::string("não foi possível criar o contexto OpenGL: ") + SDL_GetError();
    SDL_GL_MakeCurrent(window_, gl_context_);
    SDL_GL_SetSwapInterval(1);
    std::string error;
    gl_ = paint::gl::load_gl_context([](const char* name) { return SDL_GL_GetProcAddress(name); }, error);
    if (!gl_) return error;
    auto painter = paint::gl::Painter::create(gl_, "", std::nullopt, true);
    if (auto* failure = std::get_if<std::string>(&painter)) return *failure;
    painter_ = std::move(std::get<std::unique_ptr<paint::gl::Painter>>(painter));
    // Where the back buffer keeps its pixels across a swap (a software renderer's), a frame is
    // painted into it only where it changed, without copying a kept picture over it.
    back_buffer_ = std::make_unique<BackBuffer>(painter_->software_renderer());
    if (back_buffer_->usable()) painter_->set_retain_in(paint::gl::RetainIn::BoundFramebuffer);

    signal_->event_type = SDL_RegisterEvents(1);
    update_scale();
    std::optional<PreparedFonts> prepared;
    if (fonts_ready_.valid()) {
        try {
            prepared = fonts_ready_.get();
            font_definitions_ = prepared->definitions;
        } catch (...) {
            // Not prepared: the App reads its fonts itself.
        }
    }
    bridge_ = std::make_unique<Bridge>(painter_->max_texture_side(), pixels_per_point_, std::move(prepared));
    ImGuiIO& io = ImGui::GetIO();
    io.BackendPlatformName = "quorvane-sdl";
    io.BackendPlatformUserData = this;
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    set_key_map(io);
    io.ClipboardUserData = this;
    io.SetClipboardTextFn = [](void* data, const char* text) { static_cast<Shell*>(data)->set_clipboard_text(text); };
    io.GetClipboardTextFn = [](void* data) -> const char* {
        auto* shell = static_cast<Shell*>(data);
        shell->clipboard_ = shell->clipboard_text();
        ensure_glyphs(shell->clipboard_);
        return shell->clipboard_.c_str();
    };
    return std::nullopt;
}

// Each cursor is read from the cursor theme the first time it is shown, after the first frame.
SDL_Cursor* Shell::cursor(ImGuiMouseCursor which) {
    static constexpr SDL_SystemCursor kSystem[ImGuiMouseCursor_COUNT] = {
        SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_SIZEALL,
        SDL_SYSTEM_CURSOR_SIZENS,   SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_SIZENESW,
        SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_NO};
    if (which < 0 || which >= ImGuiMouseCursor_COUNT) which = ImGuiMouseCursor_Arrow;
    if (!cursor_tried_[which]) {
        cursor_tried_[which] = true;
        cursors_[which] = SDL_CreateSystemCursor(kSystem[which]);
    }
    if (cursors_[which] || which == ImGuiMouseCursor_Arrow) return cursors_[which];
    return cursor(ImGuiMouseCursor_Arrow);
}

void Shell::update_scale() {
    int display = SDL_GetWindowDisplayIndex(window_);
    dpi_scale_ = display_scale(display < 0 ? 0 : display);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    paint::gl::ScreenSize pixels = drawable_size();
    float units_to_pixels = w > 0 && pixels[0] > 0 ? static_cast<float>(pixels[0]) / static_cast<float>(w) : 1.0f;
    pixels_per_point_ = dpi_scale_ * units_to_pixels;
    units_to_points_ = 1.0f / dpi_scale_;
}

paint::gl::ScreenSize Shell::drawable_size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<std::uint32_t>(std::max(w, 0)), static_cast<std::uint32_t>(std::max(h, 0))};
}

void Shell::begin_move(std::optional<ResizeDirection> direction) {
    if (maximised() && !direction) return;
    Move move;
    move.direction = direction;
    SDL_GetGlobalMouseState(&move.start_x, &move.start_y);
    SDL_GetWindowPosition(window_, &move.start.x, &move.start.y);
    SDL_GetWindowSize(window_, &move.start.w, &move.start.h);
    move_ = move;
}

void Shell::follow_move() {
    int x = 0, y = 0;
    Uint32 buttons = SDL_GetGlobalMouseState(&x, &y);
    if (!(buttons & SDL_BUTTON_LMASK)) {
        move_.reset();
        return;
    }
    int dx = x - move_->start_x, dy = y - move_->start_y;
    if (!move_->direction) {
        SDL_SetWindowPosition(window_, move_->start.x + dx, move_->start.y + dy);
        return;
    }
    int min_w = 0, min_h = 0;
    SDL_GetWindowMinimumSize(window_, &min_w, &min_h);
    WindowRect r = resized_window(move_->start, *move_->direction, dx, dy, std::max(min_w, 1), std::max(min_h, 1));
    SDL_SetWindowPosition(window_, r.x, r.y);
    SDL_SetWindowSize(window_, r.w, r.h);
}

void Shell::enqueue(InputEvent input, const std::optional<SDL_Event>& event) {
    auto at = Clock::now();
    if (event) {
        const Uint32 ticks = SDL_GetTicks();
        const Uint32 age = ticks >= event->common.timestamp ? ticks - event->common.timestamp : 0;
        at -= std::chrono::milliseconds(std::min<Uint32>(age, 1000));
    }
    queue_.push_back(std::move(input));
    queue_times_.push_back(at);
}

void Shell::handle_event(const SDL_Event& event) {
    ImGuiIO& io = ImGui::GetIO();
    if (event.type == signal_->event_type) {
        signal_->pending = false;
        request_repaint();
        return;
    }
    switch (event.type) {
        case SDL_QUIT: running_ = false; break;
        case SDL_MOUSEMOTION: {
            PointerMoved move{event.motion.x * units_to_points_, event.motion.y * units_to_points_};
            raw_events_.push_back(move);
            enqueue(move, event);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            PointerButton button;
            if (event.button.button == SDL_BUTTON_LEFT)
                button = PointerButton::Primary;
            else if (event.button.button == SDL_BUTTON_RIGHT)
                button = PointerButton::Secondary;
            else if (event.button.button == SDL_BUTTON_MIDDLE)
                button = PointerButton::Middle;
            else
                break;
            SDL_Keymod mods = SDL_GetModState();
            PointerButtonEvent press{event.button.x * units_to_points_,
                                     event.button.y * units_to_points_, button,
                                     event.type == SDL_MOUSEBUTTONDOWN, (mods & KMOD_CTRL) != 0,
                                     (mods & KMOD_SHIFT) != 0, (mods & KMOD_ALT) != 0};
            raw_events_.push_back(press);
            enqueue(press, event);
            break;
        }
        case SDL_MOUSEWHEEL:
            enqueue(WheelEvent{-event.wheel.preciseX, event.wheel.preciseY}, event);
            break;
        case SDL_TEXTINPUT: {
            // Ctrl or Alt with a letter is a shortcut, not typing (AltGr still types).
            if (drop_text_) break;
            ensure_glyphs(event.text.text);
            TextEvent text;
            std::memcpy(text.utf8.data(), event.text.text, strnlen(event.text.text, text.utf8.size() - 1));
            enqueue(text, event);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const Uint16 mod = event.key.keysym.mod;
            const bool down = event.type == SDL_KEYDOWN;
            const int scancode = event.key.keysym.scancode;
            if (down && !(scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI)) {
                const bool alt_gr = (mod & (KMOD_RALT | KMOD_MODE)) != 0;
                drop_text_ = !alt_gr && (mod & (KMOD_CTRL | KMOD_LALT | KMOD_GUI)) != 0;
            }
            enqueue(KeyEvent{scancode, down,
                                      Modifiers{(mod & KMOD_CTRL) != 0, (mod & KMOD_SHIFT) != 0,
                                                (mod & KMOD_ALT) != 0, (mod & KMOD_GUI) != 0}},
                    event);
            break;
        }
        case SDL_DROPTEXT: SDL_free(event.drop.file); return;
        case SDL_DROPFILE:
            if (event.drop.file) {
                dropped_files_.emplace_back(event.drop.file);
                SDL_free(event.drop.file);
            }
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: running_ = false; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused_ = true;
                    focus_gained_ = true;
                    io.AddFocusEvent(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focused_ = false;
                    io.AddFocusEvent(false);
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    raw_events_.push_back(PointerMoved{-FLT_MAX, -FLT_MAX});
                    enqueue(PointerMoved{-FLT_MAX, -FLT_MAX}, event);
                    break;
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                case SDL_WINDOWEVENT_SIZE_CHANGED: update_scale(); break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED: painted_digest_.reset(); break;
                default: break;
            }
            break;
        default: return;
    }
    had_input_ = true;
    request_repaint();
}

namespace {

// When the caret of the focused text field next shows or hides: the toolkit shows it for the first
// 0.8 s of every 1.2 s after a keystroke (CursorAnim counts up from a small negative value).
std::chrono::milliseconds caret_change_in() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    constexpr float kShown = 0.80f, kPeriod = 1.20f;
    float seconds = 0.25f;
    if (g.IO.ConfigInputTextCursorBlink && g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID) {
        const float anim = g.InputTextState.CursorAnim;
        if (anim <= 0.0f) {
            seconds = kShown - anim;
        } else {
            const float phase = std::fmod(anim, kPeriod);
            seconds = phase < kShown ? kShown - phase : kPeriod - phase;
        }
    }
    return std::chrono::milliseconds(static_cast<int>(std::ceil(seconds * 1000.0f)) + 1);
}

}  // namespace

void Shell::frame(ShellApp& app) {
    ImGuiIO& io = ImGui::GetIO();
    auto now = Clock::now();
    repaint_at_.reset();
    update_scale();
    paint::gl::ScreenSize pixels = drawable_size();
    float width = static_cast<float>(pixels[0]) / pixels_per_point_;
    float height = static_cast<float>(pixels[1]) / pixels_per_point_;

    RawInput& input = input_;
    input.events.swap(raw_events_);
    raw_events_.clear();
    input.dropped_files.swap(dropped_files_);
    dropped_files_.clear();
    input.focused = focused_;
    input.focus_gained = focus_gained_;
    focus_gained_ = false;
    input.screenshot = std::move(screenshot_);
    screenshot_.reset();
    input.pixels_per_point = pixels_per_point_;
    input.screen_width = width;
    input.screen_height = height;
    const std::size_t seen = input.events.size();
    app.raw_input_hook(input);
    // Events the hook added go in after everything that came from the window.
    for (std::size_t i = seen; i < input.events.size(); ++i)
        std::visit([this](const auto& e) { enqueue(e, std::nullopt); }, input.events[i]);

    const std::size_t applied = apply_input_events(io, queue_);
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(applied));
    // The toolkit times clicks and holds by its frame clock: while older input is still being
    // applied, the frame's time is that of the last event it took, so a double click is timed as
    // the hand made it however slow the frames are.
    Clock::time_point frame_time = now;
    if (applied > 0 && !queue_.empty()) frame_time = std::min(now, queue_times_[applied - 1]);
    queue_times_.erase(queue_times_.begin(), queue_times_.begin() + static_cast<std::ptrdiff_t>(applied));
    frame_time = std::max(frame_time, last_frame_ + std::chrono::microseconds(100));
    const float dt = std::chrono::duration<float>(frame_time - last_frame_).count();
    last_frame_ = frame_time;
    if (applied > 0) had_input_ = true;
    bool any_button = io.MouseDown[0] || io.MouseDown[1] || io.MouseDown[2];
    if (any_button != mouse_captured_) {
        mouse_captured_ = any_button;
        SDL_CaptureMouse(any_button ? SDL_TRUE : SDL_FALSE);
    }

    bridge_->begin_frame(pixels_per_point_, width, height, dt);
    app.update(input, *this);
    FrameOutput out = bridge_->end_frame();
    const bool toolkit_settling = bridge_->settling();
    const bool picture_changed = out.digest != last_digest_;
    last_digest_ = out.digest;

    // Painting is most of a frame's cost (all of it in software rendering): a frame whose picture
    // is the one on screen, with no texture to update, is not painted again.
    const bool same_picture = painted_digest_ == out.digest && painted_size_ == pixels && out.changes.is_empty();
    if (!same_picture || screenshot_requested_) {
        const ImVec4 background = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
        if (back_buffer_->usable() && !back_buffer_->holds_last_frame()) painter_->forget_retained_picture();
        painter_->paint_frame_retained(pixels, pixels_per_point_, out.meshes, out.changes,
                                       {background.x, background.y, background.z, 1.0f}, out.scroll);
        painted_digest_ = out.digest;
        painted_size_ = pixels;
    }
    if (screenshot_requested_) {
        screenshot_requested_ = false;
        paint::RgbaImage image = painter_->read_screen_image(pixels);
        WindowImage shot;
        shot.width = static_cast<int>(image.width());
        shot.height = static_cast<int>(image.height());
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.pixels.data());
        shot.rgba.assign(bytes, bytes + image.pixels.size() * 4);
        screenshot_ = std::move(shot);
        request_repaint();
    }
    // The window opens with its first picture: mapped just before that picture is presented.
    if (!shown_) {
        shown_ = true;
        SDL_ShowWindow(window_);
        if (options_.level == WindowLevel::AlwaysOnBottom) keep_window_below(window_);
        request_repaint();
    }
    if (!same_picture) SDL_GL_SwapWindow(window_);
    app.frame_shown();

    const ImGuiMouseCursor shape = ImGui::GetMouseCursor();
    if (shape == ImGuiMouseCursor_None || io.MouseDrawCursor) {
        SDL_ShowCursor(SDL_FALSE);
    } else {
        SDL_SetCursor(cursor(shape));
        SDL_ShowCursor(SDL_TRUE);
    }
    if (io.WantTextInput)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();

    // Input still queued goes in with the next frames. After input, and while the toolkit or the
    // picture is still changing by itself, frames follow until two in a row look the same; a
    // bound keeps anything that never settles from drawing for ever.
    if (!queue_.empty()) request_repaint();
    if (had_input_) settle_frames_ = 0;
    const bool settling = had_input_ || toolkit_settling || picture_changed;
    if (settling && settle_frames_ < kSettleFrames) {
        ++settle_frames_;
        request_repaint_after(std::chrono::milliseconds(0));
    }
    had_input_ = false;
    if (io.WantTextInput) request_repaint_after(caret_change_in());
    // The input's lists go back to be filled again, keeping their memory.
    input.events.clear();
    input.dropped_files.clear();
    input.screenshot.reset();
}

std::optional<std::string> Shell::run(const AppCreator& creator) {
    CreationContext context;
    context.ui = bridge_->context();
    context.pixels_per_point = pixels_per_point_;
    std::weak_ptr<RepaintSignal> weak = signal_;
    context.request_repaint = [weak] {
        if (auto signal = weak.lock()) signal->raise();
    };
    context.fonts = std::move(font_definitions_);
    std::unique_ptr<ShellApp> app = creator(context);
    if (!app) return std::string("o aplicativo não pôde ser criado");
    while (running_) {
        SDL_Event event;
        auto now = Clock::now();
        bool due = repaint_at_ && *repaint_at_ <= now;
        if (!due && !move_) {
            // Nothing asks for a frame: sleep until an event arrives or the next repaint is due.
            bool got;
            if (repaint_at_) {
                auto ms = std::chrono::ceil<std::chrono::milliseconds>(*repaint_at_ - now).count();
                got = SDL_WaitEventTimeout(&event, static_cast<int>(std::clamp<long long>(ms, 1, 1000000))) != 0;
            } else {
                got = SDL_WaitEvent(&event) != 0;
            }
            if (got) handle_event(event);
        } else if (move_ && !due) {
            if (SDL_WaitEventTimeout(&event, 8)) handle_event(event);
        }
        while (running_ && SDL_PollEvent(&event)) handle_event(event);
        if (move_) follow_move();
        if (!running_) break;
        if (repaint_at_ && *repaint_at_ <= Clock::now()) frame(*app);
    }
    app->on_exit();
    app.reset();
    return std::nullopt;
}

void Shell::teardown() {
    {
        std::lock_guard lock(signal_->mutex);
        signal_->alive = false;
    }
    if (painter_) painter_->destroy();
    painter_.reset();
    bridge_.reset();
    for (SDL_Cursor*& cursor : cursors_) {
        if (cursor) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    for (bool& tried : cursor_tried_) tried = false;
    if (gl_context_) SDL_GL_DeleteContext(gl_context_);
    gl_context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdl_started_) SDL_Quit();
    sdl_started_ = false;
}

}  // namespace

void prepare_window_environment(const WindowOptions& options) {
    // Names already there are left as they are: the environment does not change.
    if (!options.app_id.empty()) {
        SDL_setenv("SDL_VIDEO_X11_WMCLASS", options.app_id.c_str(), 0);
        SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.app_id.c_str(), 0);
    }
    // The X library parses its whole compose table at every start (about 10 ms) unless it may
    // keep it in a folder of the user's alone; as root it never does.
    if (!options.compose_cache.empty() && !SDL_getenv("XCOMPOSECACHE") && SDL_getenv("DISPLAY")) {
        std::error_code error;
        std::filesystem::create_directories(options.compose_cache, error);
        std::filesystem::permissions(options.compose_cache, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, error);
        if (!error) SDL_setenv("XCOMPOSECACHE", options.compose_cache.string().c_str(), 0);
    }
}

std::optional<std::string> run_shell(const WindowOptions& options, const AppCreator& creator) {
    Shell shell(options);
    if (auto error = shell.open()) return error;
    return shell.run(creator);
}

}  // namespace quorvane::shell
