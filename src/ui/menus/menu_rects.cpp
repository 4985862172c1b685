/*
 * Remembers where each menu title was last drawn, so that a rectangle can be looked up by its
 * title. The title list supplies the keys, so its order must match the order in which the
 * rectangles are passed in.
 */
#include "ui/menus/menu_rects.h"
#include "ui/kit/probe.h"

#include <map>

namespace quorvane::ui {

namespace {

// UI thread only; replaced every frame in which the menu bar is drawn.
std::map<std::string, MenuRect>& stored_rects() {
    static std::map<std::string, MenuRect> rects;
    return rects;
}

}  // namespace

const std::vector<std::string>& menu_titles() {
    static const std::vector<std::string> titles = {"Arquivo", "Editar",      "Visualizar", "Repositório",
                                                    "Ações",   "Ferramentas", "Ajuda"};
    return titles;
}

void store_menu_rects(const std::vector<MenuRect>& rects) {
    const auto& titles = menu_titles();
    // Stops at the shorter list. Given three rectangles, the other four titles keep what they had.
    for (std::size_t i = 0; i < rects.size() && i < titles.size(); ++i) {
        stored_rects()[titles[i]] = rects[i];
        probe_rect("menu/" + titles[i], rects[i].min, rects[i].max);
    }
}

std::optional<MenuRect> find_menu_rect(const std::string& title) {
    auto& rects = stored_rects();
    auto found = rects.find(title);
    // Nothing is found for an unknown title or before the first store.
    if (found == rects.end()) return std::nullopt;
    return found->second;
}

}  // namespace quorvane::ui
