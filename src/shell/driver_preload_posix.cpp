#include "shell/driver_preload.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <thread>
#include <vector>

namespace quorvane::shell {

namespace {

// Where Mesa's GLX library looks for its drivers: the folders of LIBGL_DRIVERS_PATH, else "dri"
// beside the library itself. One file serves every Mesa driver (each name is a link to it), and
// the loader knows a file it has loaded under any of its names.
std::vector<std::filesystem::path> driver_candidates(void* glx) {
    std::vector<std::filesystem::path> out;
    if (const char* list = std::getenv("LIBGL_DRIVERS_PATH"); list && *list) {
        std::string_view rest(list);
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string_view folder = rest.substr(0, colon);
            if (!folder.empty()) out.push_back(std::filesystem::path(folder) / "swrast_dri.so");
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
        return out;
    }
    Dl_info info{};
    if (void* entry = ::dlsym(glx, "__glx_Main"); entry && ::dladdr(entry, &info) && info.dli_fname)
        out.push_back(std::filesystem::path(info.dli_fname).parent_path() / "dri" / "swrast_dri.so");
    return out;
}

}  // namespace

struct DriverPreload::Loading {
    std::thread thread;
    std::vector<void*> opened;  // written by the thread only, read after it has been joined
};

DriverPreload::DriverPreload() {
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!display || !*display || (driver && std::strcmp(driver, "x11") != 0)) return;
    auto loading = std::make_unique<Loading>();
    loading->opened.reserve(3);  // what was opened is always kept to be closed
    Loading* state = loading.get();
    try {
        loading->thread = std::thread([state] {
            // The flags the window system's own loaders use, so that theirs only add a reference.
            if (void* gl = ::dlopen("libGL.so.1", RTLD_NOW | RTLD_GLOBAL)) state->opened.push_back(gl);
            void* glx = ::dlopen("libGLX_mesa.so.0", RTLD_NOW);
            if (!glx) return;
            state->opened.push_back(glx);
            try {
                for (const auto& path : driver_candidates(glx)) {
                    if (void* found = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL)) {
                        state->opened.push_back(found);
                        break;
                    }
                }
            } catch (...) {
                // No memory for the driver's name: the window loads it itself.
            }
        });
    } catch (...) {
        return;  // no thread: the window loads everything itself
    }
    loading_ = std::move(loading);
}

DriverPreload::~DriverPreload() {
    wait();
    if (!loading_) return;
    for (auto it = loading_->opened.rbegin(); it != loading_->opened.rend(); ++it) ::dlclose(*it);
}

void DriverPreload::wait() {
    if (loading_ && loading_->thread.joinable()) loading_->thread.join();
}

}  // namespace quorvane::shell
