/*
 * Turns a queue of window events into the toolkit's input state for one frame. apply_input_events
 * takes events from the front, writes them into io and stops at the first that cannot share the
 * frame; the caller drops as many as it returns and offers the rest again next frame. Held keys,
 * buttons and the pointer's place stay in io between calls, and new events are compared with them.
 * The key map and key_index use the same SDL scancodes that index io.KeysDown.
 */
#include "shell/input.h"

#include <SDL.h>
#include <imgui.h>

#include <cmath>
#include <optional>

namespace quorvane::shell {

namespace {

int button_index(PointerButton b) {
    switch (b) {
        case PointerButton::Primary: return 0;
        case PointerButton::Secondary: return 1;
        case PointerButton::Middle: return 2;
    }
    return 0;
}

// SDL numbers the eight modifier keys in one run, from left Ctrl to right GUI, so a range test is
// enough.
bool is_modifier(int scancode) { return scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI; }

// A press that a text field acts on in its key pass, rather than one that only types.
bool is_editing_press(const KeyEvent& e) {
    if (!e.down || is_modifier(e.scancode)) return false;
    // Shift is left out: with a letter it still types.
    if (e.modifiers.ctrl || e.modifiers.alt || e.modifiers.super) return true;
    const int s = e.scancode;
    // In SDL's order A to 0 spans the letters and digits. Return, Escape, Backspace and Tab fall
    // between 0 and Space, and keypad Enter between keypad plus and 1, so these count as editing.
    const bool typing = (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_0) ||
                        (s >= SDL_SCANCODE_SPACE && s <= SDL_SCANCODE_SLASH) ||
                        (s >= SDL_SCANCODE_KP_DIVIDE && s <= SDL_SCANCODE_KP_PLUS) ||
                        (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_PERIOD) || s == SDL_SCANCODE_NONUSBACKSLASH;
    return !typing;
}

// The toolkit floors the pointer's position at each frame's start, so places are compared as it
// keeps them.
bool same_point(const ImVec2& pos, float x, float y) {
    // For example 10.2 and 10.9 are the same place, while -0.5 and 0.5 are not.
    return std::floor(pos.x) == std::floor(x) && std::floor(pos.y) == std::floor(y);
}

Modifiers keys_held(const ImGuiIO& io) {
    auto down = [&](SDL_Scancode a, SDL_Scancode b) { return io.KeysDown[a] || io.KeysDown[b]; };
    return {down(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL), down(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT),
            down(SDL_SCANCODE_LALT, SDL_SCANCODE_RALT), down(SDL_SCANCODE_LGUI, SDL_SCANCODE_RGUI)};
}

}  // namespace

std::size_t apply_input_events(ImGuiIO& io, const std::vector<InputEvent>& events) {
    constexpr int key_count = IM_ARRAYSIZE(io.KeysDown);
    bool key_changed[key_count] = {};
    bool button_changed[3] = {false, false, false};
    bool any_button = false, wheel = false, editing = false, moved = false;
    std::optional<Modifiers> press;  // the modifiers of this frame's presses
    std::size_t i = 0;
    // In this loop a continue counts the event as taken without effect, while a break leaves it,
    // and all after it, in the queue.
    for (; i < events.size(); ++i) {
        const InputEvent& event = events[i];
        if (const auto* move = std::get_if<PointerMoved>(&event)) {
            if (any_button || wheel) break;
            moved = moved || !same_point(io.MousePos, move->x, move->y);
            io.MousePos = ImVec2(move->x, move->y);
        } else if (const auto* button = std::get_if<PointerButtonEvent>(&event)) {
            const int b = button_index(button->button);
            const bool same_place = same_point(io.MousePos, button->x, button->y);
            // The button is already in this state here, so the event is used up and does not count
            // as a change.
            if (io.MouseDown[b] == button->pressed && same_place) continue;
            if (button_changed[b]) break;
            if ((any_button || wheel) && !same_place) break;
            // A press goes down where the pointer already was for a frame, so that what shows
            // under a hovering pointer (a row's buttons) is there to take it.
            if (button->pressed && (moved || !same_place)) {
                // The pointer moves now but the press stays queued. With the pointer at (5, 5) and
                // a press at (40, 12), this call only moves the pointer; the next finds it in
                // place and takes the press.
                io.MousePos = ImVec2(button->x, button->y);
                break;
            }
            const Modifiers held{button->ctrl, button->shift, button->alt, false};
            // A frame has a single set of modifier flags, so presses with different modifiers
            // cannot share it.
            if (button->pressed && press && !(*press == held)) break;
            io.MousePos = ImVec2(button->x, button->y);
            io.MouseDown[b] = button->pressed;
            button_changed[b] = true;
            any_button = true;
            if (button->pressed) press = held;
        } else if (const auto* turn = std::get_if<WheelEvent>(&event)) {
            // Turns add up within a frame: two of 1 notch give 2.
            io.MouseWheel += turn->y;
            io.MouseWheelH += turn->x;
            wheel = true;
        } else if (const auto* key = std::get_if<KeyEvent>(&event)) {
            const int s = key->scancode;
            // The range check guards both arrays. A repeated down from a held key changes nothing
            // and is used up here.
            if (s < 0 || s >= key_count || io.KeysDown[s] == key->down) continue;
            // A quick tap is split: down in this frame, up in the next, so the toolkit sees the
            // key held.
            if (key_changed[s]) break;
            if (is_modifier(s) && press) break;
            if (key->down && !is_modifier(s)) {
                // The event's own modifiers, and any modifier key down before it.
                const Modifiers keys = keys_held(io);
                const Modifiers held{key->modifiers.ctrl || keys.ctrl, key->modifiers.shift || keys.shift,
                                     key->modifiers.alt || keys.alt, key->modifiers.super || keys.super};
                if (press && !(*press == held)) break;
                press = held;
                editing = editing || is_editing_press(*key);
            }
            io.KeysDown[s] = key->down;
            key_changed[s] = true;
        } else if (const auto* text = std::get_if<TextEvent>(&event)) {
            // For A down, text "a", Backspace down, text "b", the loop stops here at the last
            // event and 3 are taken.
            if (editing) break;
            io.AddInputCharactersUTF8(text->utf8.data());
        }
    }
    // A press decides the flags even if its modifier's own key event never arrived; without one,
    // the keys now down do.
    const Modifiers held = press ? *press : keys_held(io);
    io.KeyCtrl = held.ctrl;
    io.KeyShift = held.shift;
    io.KeyAlt = held.alt;
    io.KeySuper = held.super;
    // This can be 0 with events waiting, when the first is a press away from the pointer; the
    // pointer has moved by then, so the next call gets further.
    return i;
}

void set_key_map(ImGuiIO& io) {
    io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
    io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
    io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
    io.KeyMap[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
    io.KeyMap[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
    io.KeyMap[ImGuiKey_PageUp] = SDL_SCANCODE_PAGEUP;
    io.KeyMap[ImGuiKey_PageDown] = SDL_SCANCODE_PAGEDOWN;
    io.KeyMap[ImGuiKey_Home] = SDL_SCANCODE_HOME;
    io.KeyMap[ImGuiKey_End] = SDL_SCANCODE_END;
    io.KeyMap[ImGuiKey_Insert] = SDL_SCANCODE_INSERT;
    io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
    io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
    io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
    io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
    io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
    io.KeyMap[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
    io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
    io.KeyMap[ImGuiKey_C] = SDL_SCANCODE_C;
    io.KeyMap[ImGuiKey_V] = SDL_SCANCODE_V;
    io.KeyMap[ImGuiKey_X] = SDL_SCANCODE_X;
    io.KeyMap[ImGuiKey_Y] = SDL_SCANCODE_Y;
    io.KeyMap[ImGuiKey_Z] = SDL_SCANCODE_Z;
}

// Scancodes name places, not letters: on a French AZERTY keyboard Key::A is the key marked Q.
int key_index(Key key) {
    switch (key) {
        case Key::A: return SDL_SCANCODE_A;
        case Key::B: return SDL_SCANCODE_B;
        case Key::C: return SDL_SCANCODE_C;
        case Key::F: return SDL_SCANCODE_F;
        case Key::L: return SDL_SCANCODE_L;
        case Key::M: return SDL_SCANCODE_M;
        case Key::N: return SDL_SCANCODE_N;
        case Key::O: return SDL_SCANCODE_O;
        case Key::P: return SDL_SCANCODE_P;
        case Key::R: return SDL_SCANCODE_R;
        case Key::S: return SDL_SCANCODE_S;
        case Key::T: return SDL_SCANCODE_T;
        case Key::U: return SDL_SCANCODE_U;
        case Key::W: return SDL_SCANCODE_W;
        case Key::Digit1: return SDL_SCANCODE_1;
        case Key::Digit2: return SDL_SCANCODE_2;
        case Key::Digit3: return SDL_SCANCODE_3;
        case Key::Comma: return SDL_SCANCODE_COMMA;
        case Key::Tab: return SDL_SCANCODE_TAB;
        case Key::F5: return SDL_SCANCODE_F5;
    }
    // SDL's unknown scancode is 0, which is still a valid index into io.KeysDown.
    return SDL_SCANCODE_UNKNOWN;
}

}  // namespace quorvane::shell
