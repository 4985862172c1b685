#include "shell/input.h"

#include <SDL.h>
#include <imgui.h>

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
}  // namespace

std::size_t apply_pointer_events(ImGuiIO& io, const std::vector<RawEvent>& events) {
    bool changed[3] = {false, false, false};
    bool any_changed = false;
    std::size_t i = 0;
    for (; i < events.size(); ++i) {
        if (const auto* move = std::get_if<PointerMoved>(&events[i])) {
            if (any_changed) break;
            io.MousePos = ImVec2(move->x, move->y);
        } else if (const auto* press = std::get_if<PointerButtonEvent>(&events[i])) {
            int b = button_index(press->button);
            if (changed[b]) break;
            if (io.MouseDown[b] == press->pressed && io.MousePos.x == press->x && io.MousePos.y == press->y)
                continue;
            if (any_changed && (io.MousePos.x != press->x || io.MousePos.y != press->y)) break;
            io.MousePos = ImVec2(press->x, press->y);
            io.MouseDown[b] = press->pressed;
            changed[b] = true;
            any_changed = true;
        }
    }
    return i;
}

std::size_t apply_key_events(ImGuiIO& io, const std::vector<KeyEvent>& events) {
    constexpr int count = IM_ARRAYSIZE(io.KeysDown);
    bool changed[count] = {};
    std::size_t i = 0;
    for (; i < events.size(); ++i) {
        const KeyEvent& e = events[i];
        if (e.scancode < 0 || e.scancode >= count || io.KeysDown[e.scancode] == e.down) continue;
        if (changed[e.scancode]) break;
        io.KeysDown[e.scancode] = e.down;
        changed[e.scancode] = true;
    }
    auto down = [&](SDL_Scancode a, SDL_Scancode b) { return io.KeysDown[a] || io.KeysDown[b]; };
    io.KeyCtrl = down(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL);
    io.KeyShift = down(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT);
    io.KeyAlt = down(SDL_SCANCODE_LALT, SDL_SCANCODE_RALT);
    io.KeySuper = down(SDL_SCANCODE_LGUI, SDL_SCANCODE_RGUI);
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
    return SDL_SCANCODE_UNKNOWN;
}

}  // namespace quorvane::shell
