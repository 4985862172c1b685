#pragma once
// Keeping a window below the other windows, where the window system allows it.
#include <SDL.h>

namespace quorvane::shell {

// Asks the window system to keep `window` below others; does nothing where it cannot.
void keep_window_below(SDL_Window* window);

}  // namespace quorvane::shell
