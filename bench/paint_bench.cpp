// quorvane-bench paint: draws 600 frames of a busy synthetic screen (2,000 shapes, 200 text rows)
// through the toolkit bridge and the OpenGL painter, and measures the event loop at rest.
//   frame_ms                median CPU time of the UI thread from the toolkit's frame end to the swap
//   upload_bytes_per_frame  buffer and texture bytes sent in a steady frame
//   idle_cpu_pct            CPU used by the process over 3 s of an idle event loop
#include <SDL.h>
#include <imgui.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench.h"
#include "paint/gl/painter.h"
#include "paint/text/fonts.h"
#include "shell/bridge.h"
#include "shell/shell.h"

namespace quorvane::bench {

namespace {

// Only the difference of two readings of the same clock means anything; 2 s and 500,000,000 ns
// come back as 2.5.
double cpu_seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int kWidth = 1366, kHeight = 740;

// The synthetic screen: toolkit widgets, 2,000 shapes and 200 rows of laid-out text.
void draw_busy_screen(int frame) {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({static_cast<float>(kWidth), static_cast<float>(kHeight)});
    ImGui::Begin("bench", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_MenuBar);
    if (ImGui::BeginMenuBar()) {
        // EndMenu belongs only to a BeginMenu that returned true, so closed menus cost just their
        // title.
        for (const char* menu : {"Arquivo", "Editar", "Visualizar", "Repositório", "Ações", "Ferramentas", "Ajuda"})
            if (ImGui::BeginMenu(menu)) ImGui::EndMenu();
        ImGui::EndMenuBar();
    }
    for (int i = 0; i < 12; ++i) {
        ImGui::Button(("Botão " + std::to_string(i)).c_str());
        ImGui::SameLine();
    }
    // The last button also ended with SameLine, so this closes the row.
    ImGui::NewLine();
    ImDrawList* list = ImGui::GetWindowDrawList();
    for (int i = 0; i < 2000; ++i) {
        // Fixed arithmetic scatters the shapes identically on every run and keeps them inside the
        // window: x stays below 1346 and y between 60 and 719. Shape 100 lands at x = 3700 % 1346
        // = 1008, y = 60 + 5300 % 660 = 80.
        float x = static_cast<float>((i * 37) % (kWidth - 20)), y = static_cast<float>(60 + (i * 53) % (kHeight - 80));
        // The frame number shifts one colour channel of every shape, so successive frames differ
        // in content while their geometry stays the same.
        auto c = static_cast<std::uint8_t>((i * 29 + frame) % 256);
        switch (i % 4) {
            case 0: {
                paint::Shape::Rectangle r;
                r.rect = {{x, y}, {x + 14, y + 10}};
                r.corner_radii = paint::Shape::CornerRadii::same(2);
                r.fill = {c, 120, 200, 255};
                shell::add_shape(list, r);
                break;
            }
            case 1:
                shell::add_shape(list, paint::Shape::Circle{{x, y}, 4, {200, c, 80, 255}, {1, {0, 0, 0, 255}}});
                break;
            case 2:
                shell::add_shape(list, paint::Shape::Segment{{{{x, y}, {x + 20, y + 12}}}, {1.5f, {c, 60, 60, 255}}});
                break;
            default: {
                paint::Shape::Path p;
                p.points = {{x, y}, {x + 10, y + 2}, {x + 6, y + 10}};
                p.closed = true;
                p.fill = {60, c, 160, 255};
                shell::add_shape(list, p);
                break;
            }
        }
    }
    paint::FontSpec font{12.4f, paint::FontFamily::proportional()};
    for (int row = 0; row < 200; ++row) {
        std::string text = "a1b2c3d " + std::to_string(row) + " Commit de exemplo com uma mensagem razoável";
        // The 200 strings don't depend on the frame, and they are laid out before measure_frames
        // starts its clock, so this call is not part of frame_ms.
        auto laid = shell::fonts().layout_no_wrap(text, font, {30, 30, 30, 255});
        paint::Shape::Text shape;
        shape.pos = {static_cast<float>(10 + (row / 50) * 340), static_cast<float>(60 + (row % 50) * 13)};
        shape.text = laid;
        shape.fallback_colour = {30, 30, 30, 255};
        shell::add_shape(list, shape);
    }
    ImGui::End();
}

int measure_frames() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // A failed window leaves the context null too, so one check reports either failure.
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "GL: %s\n", SDL_GetError());
        return 1;
    }
    // Asks for swaps that don't wait for the display's refresh, which would stretch the 600
    // frames.
    SDL_GL_SetSwapInterval(0);
    std::string error;
    auto gl = paint::gl::load_gl_context([](const char* name) { return SDL_GL_GetProcAddress(name); }, error);
    if (!gl) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto made = paint::gl::Painter::create(gl, "", std::nullopt, true);
    if (auto* failure = std::get_if<std::string>(&made)) {
        std::fprintf(stderr, "%s\n", failure->c_str());
        return 1;
    }
    auto painter = std::move(std::get<std::unique_ptr<paint::gl::Painter>>(made));
    {
        // The inner scope destroys the bridge while the GL context still exists.
        shell::Bridge bridge(painter->max_texture_side(), 1.0f);
        paint::gl::ScreenSize size{kWidth, kHeight};
        std::vector<double> times;
        std::vector<std::size_t> uploads;
        for (int frame = 0; frame < 600; ++frame) {
            // A constant time step makes the toolkit's clock advance evenly, however fast the
            // frames really run.
            bridge.begin_frame(1.0f, kWidth, kHeight, 1.0f / 60);
            draw_busy_screen(frame);
            // Widget and shape submission is already done here; the interval covers end_frame, the
            // painting and the swap, and counts only this thread's CPU time.
            double start = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
            shell::FrameOutput out = bridge.end_frame();
            painter->clear_screen(size, {1, 1, 1, 1});
            painter->paint_frame(size, 1.0f, out.meshes, out.changes);
            SDL_GL_SwapWindow(window);
            times.push_back((cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - start) * 1000.0);
            const paint::gl::FrameStats& stats = painter->last_frame_stats();
            uploads.push_back(stats.buffer_bytes + stats.texture_bytes);
        }
        // The first 100 frames are dropped as warm-up. Of the 500 left, nth_element puts the one
        // at index 250 in place without sorting the rest.
        std::vector<double> steady(times.begin() + 100, times.end());
        std::nth_element(steady.begin(), steady.begin() + steady.size() / 2, steady.end());
        std::printf("frame_ms: %.3f\n", steady[steady.size() / 2]);
        std::printf("upload_bytes_per_frame: %zu\n", uploads.back());
        // Must run before the context is deleted, because the painter object itself lives until
        // the function returns.
        painter->destroy();
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// Draws a few frames, then does nothing for 3 s while the process's CPU time is taken.
struct IdleApp : shell::ShellApp {
    shell::RepaintRequest repaint;
    // Set on the timer thread and read by update on the UI thread, hence atomic.
    std::atomic<bool> finished{false};
    std::thread timer;
    // Stays at -1 if the window closes before the fifth frame starts the timer.
    double cpu_pct = -1;
    int frames = 0;

    void update(const shell::RawInput&, shell::ShellControl& control) override {
        ++frames;
        draw_busy_screen(0);
        if (finished) {
            control.close();
            return;
        }
        // The equality test starts the thread once, even if later events cause more frames. This
        // frame asks for no repaint, so the loop can come to rest.
        if (frames == 5) {
            timer = std::thread([this] {
                // Let the last frame's drawing finish before the loop is measured at rest.
                std::this_thread::sleep_for(std::chrono::seconds(1));
                // The process clock includes the work of every thread, not just the UI thread's.
                double start = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
                std::this_thread::sleep_for(std::chrono::seconds(3));
                // For example, 0.03 s of CPU time over the 3 s gives 1.0.
                cpu_pct = (cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - start) / 3.0 * 100.0;
                finished = true;
                // Wakes the resting loop; the flag is set first so that the resulting update sees
                // it and closes the window.
                repaint();
            });
        } else if (frames < 5) {
            control.request_repaint();
        }
    }
    ~IdleApp() override {
        // Destroying a thread that is still joinable would terminate the program.
        if (timer.joinable()) timer.join();
    }
};

int measure_idle() {
    double pct = -1;
    shell::WindowOptions options;
    options.active = false;
    struct Reporting : IdleApp {
        double* out;
        ~Reporting() override {
            // The join has to happen here, before cpu_pct is copied, since the base destructor
            // runs only afterwards and then finds nothing to join.
            if (timer.joinable()) timer.join();
            *out = cpu_pct;
        }
    };
    auto error = shell::run_shell(options, [&](shell::CreationContext& context) -> std::unique_ptr<shell::ShellApp> {
        auto app = std::make_unique<Reporting>();
        app->repaint = context.request_repaint;
        // The shell owns the app, so the result leaves through this pointer to a local that
        // outlives it.
        app->out = &pct;
        return app;
    });
    if (error) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 1;
    }
    std::printf("idle_cpu_pct: %.2f\n", pct);
    return 0;
}

int run_paint_bench(const std::vector<std::string>& args) {
    (void)args;
    // A failed idle run returns its code and skips the frame measurement.
    if (int code = measure_idle()) return code;
    return measure_frames();
}

const BenchRegistration registration("paint", "", run_paint_bench);

}  // namespace

}  // namespace quorvane::bench
