#pragma once
// Hands a frame's input to the toolkit: pointer events from RawInput, keys by scancode.
#include <cstddef>
#include <vector>

#include "shell/shell.h"

struct ImGuiIO;

namespace quorvane::shell {

// The toolkit keeps one state per button per frame, so a button that changes twice in one frame
// would lose a click: events from the second change of a button (and moves after any button
// change) on are left for the next frame. Returns how many leading events were applied.
std::size_t apply_pointer_events(ImGuiIO& io, const std::vector<RawEvent>& events);

// A key going down or up, by SDL scancode.
struct KeyEvent {
    int scancode = 0;
    bool down = false;
};

// The same for keys: a key's second change in one frame, and every event after it, wait for the
// next frame, so that a quick press and release is seen as a press. The modifier flags follow the
// modifier keys as applied, so a whole chord typed within one frame keeps its Ctrl. Returns how
// many leading events were applied.
std::size_t apply_key_events(ImGuiIO& io, const std::vector<KeyEvent>& events);

// The toolkit's key map over SDL scancodes: io.KeysDown is indexed by SDL_Scancode.
void set_key_map(ImGuiIO& io);

// Keys that the program's shortcuts name, by their place on the keyboard.
enum class Key { A, B, C, F, L, M, N, O, P, R, S, T, U, W, Digit1, Digit2, Digit3, Comma, Tab, F5 };
// The index of io.KeysDown for the key.
int key_index(Key key);

}  // namespace quorvane::shell
