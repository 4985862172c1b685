/*
 * Keeps one process-wide map from toolkit context to the font definitions last installed for it
 * and a count of installs. Installing replaces the definitions and raises the count, the two
 * readers look the context up, and a shutdown hook drops the entry; all of them take the same
 * mutex.
 */
#include "shell/font_registry.h"

#include <imgui_internal.h>

#include <map>
#include <mutex>

namespace quorvane::shell {

namespace {

struct Installed {
    paint::FontDefinitions definitions;
    std::uint64_t version = 0;
};

std::mutex installed_mutex;
std::map<ImGuiContext*, Installed>& installed() {
    static std::map<ImGuiContext*, Installed> map;
    return map;
}

}  // namespace

void install_font_definitions(ImGuiContext* ctx, paint::FontDefinitions definitions) {
    std::lock_guard lock(installed_mutex);
    auto [it, added] = installed().try_emplace(ctx);
    // Only the first install adds the hook, so repeated installs do not pile hooks up.
    if (added) {
        // Forgotten when the context goes, so that a later context at the same address starts afresh.
        ImGuiContextHook hook;
        hook.Type = ImGuiContextHookType_Shutdown;
        hook.Callback = [](ImGuiContext* gone, ImGuiContextHook*) {
            std::lock_guard forget(installed_mutex);
            installed().erase(gone);
        };
        ImGui::AddContextHook(ctx, &hook);
    }
    it->second.definitions = std::move(definitions);
    ++it->second.version;
}

std::optional<paint::FontDefinitions> installed_font_definitions(ImGuiContext* ctx) {
    std::lock_guard lock(installed_mutex);
    auto it = installed().find(ctx);
    if (it == installed().end()) return std::nullopt;
    // The copy is made under the lock, so a later install cannot change it.
    return it->second.definitions;
}

std::uint64_t font_definitions_version(ImGuiContext* ctx) {
    std::lock_guard lock(installed_mutex);
    auto it = installed().find(ctx);
    // 0 means nothing is installed, since the first install already makes it 1.
    return it == installed().end() ? 0 : it->second.version;
}

}  // namespace quorvane::shell
