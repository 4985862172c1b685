#include "app/command_line.h"

#include <system_error>

namespace quorvane {

namespace {

bool is_utf8_text(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        unsigned char c = *p;
        int extra;
        std::uint32_t cp;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        p += extra + 1;
    }
    return true;
}

}  // namespace

std::filesystem::path make_absolute_lexically(const std::string& arg) {
    if (arg.empty()) return {};
    std::error_code ec;
    std::filesystem::path path(arg);
    if (path.is_relative()) {
        auto here = std::filesystem::current_path(ec);
        if (ec) return path;
        path = here / path;
    }
    return path.lexically_normal();
}

std::variant<CommandLine, CommandLineError> parse_command_line(const std::vector<std::string>& args) {
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool text = is_utf8_text(arg);
        const bool has_next = i + 1 < args.size();
        if (text && arg == "--screenshot") {
            if (!has_next) return CommandLineError{"--screenshot precisa de um arquivo .png"};
            line.screenshot = std::filesystem::path(args[++i]);
        } else if (text && arg == "--dialog") {
            if (!has_next || !is_utf8_text(args[i + 1])) return CommandLineError{"--dialog precisa de um nome"};
            line.dialog = args[++i];
        } else if (text && arg == "--view") {
            const std::string* value = has_next ? &args[i + 1] : nullptr;
            if (value && *value == "status") {
                line.view = 0;
            } else if (value && *value == "history") {
                line.view = 1;
            } else if (value && *value == "search") {
                line.view = 2;
            } else {
                return CommandLineError{"--view aceita status, history ou search"};
            }
            ++i;
        } else {
            line.repo_paths.push_back(make_absolute_lexically(arg));
        }
    }
    return line;
}

}  // namespace quorvane
