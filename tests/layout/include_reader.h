#pragma once
// Reads the target of an #include line in every form the compiler takes: quoted or angled, with
// blanks before and after the '#'.
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::layout {

struct Include {
    std::string target;
    bool angled = false;
};

inline std::optional<Include> read_include(std::string_view line) {
    const auto skip_blanks = [&] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    };
    skip_blanks();
    if (line.empty() || line.front() != '#') return std::nullopt;
    line.remove_prefix(1);
    skip_blanks();
    constexpr std::string_view word = "include";
    if (line.substr(0, word.size()) != word) return std::nullopt;
    line.remove_prefix(word.size());
    skip_blanks();
    if (line.empty() || (line.front() != '"' && line.front() != '<')) return std::nullopt;
    const bool angled = line.front() == '<';
    const std::size_t close = line.find(angled ? '>' : '"', 1);
    if (close == std::string_view::npos) return std::nullopt;
    return Include{std::string(line.substr(1, close - 1)), angled};
}

}  // namespace quorvane::layout
