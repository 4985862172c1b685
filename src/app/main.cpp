#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/app.h"
#include "app/command_line.h"
#include "platform/known_folders.h"
#include "platform/workers.h"
#include "shell/shell.h"
#include "ui/kit/marks.h"
#include "ui/kit/style.h"

int main(int argc, char** argv) {
    using namespace quorvane;
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto parsed = parse_command_line(args);
    if (auto* error = std::get_if<CommandLineError>(&parsed)) {
        std::fprintf(stderr, "%s\n", error->message.c_str());
        return 2;
    }
    auto line = std::get<CommandLine>(std::move(parsed));
    shell::WindowOptions options;
    options.title = "Quorvane";
    options.app_id = "quorvane";
    if (auto cache = platform::user_cache_folder()) options.compose_cache = *cache / "quorvane" / "compose";
    // The environment is set before any thread starts; the configuration and the first loads then
    // run while the window opens.
    shell::prepare_window_environment(options);
    auto start = std::make_shared<StartLoads>(start_loads(line));

    options.inner_width = 1366;
    options.inner_height = 740;
    options.min_width = 900;
    options.min_height = 560;
    options.icon = ui::make_window_icon();
    options.resizable = true;
    options.decorated = false;
    options.drag_and_drop = true;
    options.fonts = [] { return ui::interface_font_definitions(); };
    if (line.screenshot) {
        options.active = false;
        options.level = shell::WindowLevel::AlwaysOnBottom;
    }

    auto shared_line = std::make_shared<CommandLine>(std::move(line));
    auto failure = shell::run_shell(options, [shared_line, start](shell::CreationContext& context) {
        return app_creator(context, std::move(*shared_line), std::move(*start));
    });
    // Loads begun for a window that never opened (its App waits for them at its exit) end before
    // the program does.
    if (start->config.valid()) (void)platform::wait_for_workers(std::chrono::seconds(5));
    if (failure) {
        std::fprintf(stderr, "Error: %s\n", failure->c_str());
        return 1;
    }
    return 0;
}
