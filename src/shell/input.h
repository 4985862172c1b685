#pragma once
// Hands the window's input to the toolkit in the order it happened. The toolkit keeps one state
// per key and button per frame, so one ordered queue is applied over as many frames as it takes.
#include <array>
#include <cstddef>
#include <variant>
#include <vector>

#include "shell/shell.h"

struct ImGuiIO;

namespace quorvane::shell {

struct Modifiers {
    bool ctrl = false, shift = false, alt = false, super = false;
    bool operator==(const Modifiers&) const = default;
};

// A key going down or up, by SDL scancode, with the modifiers held when it happened.
struct KeyEvent {
    int scancode = 0;
    bool down = false;
    Modifiers modifiers;
};
struct TextEvent {
    std::array<char, 32> utf8{};  // one input's characters, ended by a zero
};
struct WheelEvent {
    float x = 0, y = 0;  // notches; y positive scrolls up
};
using InputEvent = std::variant<PointerMoved, PointerButtonEvent, WheelEvent, KeyEvent, TextEvent>;

// Applies the leading events that fit in one frame and returns how many it took:
// - a key or button changes at most once; its second change, and everything after, waits;
// - a press (key or button) is seen with the modifiers held when it went down: a modifier key
//   that changes after it waits for the next frame;
// - typed text waits behind an editing key pressed in the same frame (Backspace, arrows, a chord),
//   since a text field reads the frame's characters before its keys;
// - pointer moves after a button change, and after wheel turns, wait (both act where the pointer is);
//   a press waits for the frame after the pointer reached its place, as a hand's press comes after
//   the hover.
std::size_t apply_input_events(ImGuiIO& io, const std::vector<InputEvent>& events);

// The toolkit's key map over SDL scancodes: io.KeysDown is indexed by SDL_Scancode.
void set_key_map(ImGuiIO& io);

// Keys that the program's shortcuts name, by their place on the keyboard.
enum class Key { A, B, C, F, L, M, N, O, P, R, S, T, U, W, Digit1, Digit2, Digit3, Comma, Tab, F5 };
// The index of io.KeysDown for the key.
int key_index(Key key);

}  // namespace quorvane::shell
