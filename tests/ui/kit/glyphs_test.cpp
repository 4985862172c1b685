#include "ui/kit/glyphs.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "base/text.h"
#include "paint/text/text_layout.h"
#include "fixtures/frame_driver.h"

namespace quorvane::ui {
namespace {

namespace fs = std::filesystem;

std::u32string code_points(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) out.push_back(paint::decode_utf8(utf8, i));
    return out;
}

// The contents of the string and character literals of a C++ source, comments left out; \u and
// \U escapes decoded.
std::u32string literal_characters(const std::string& source) {
    std::string text;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
            i = source.find('\n', i);
            if (i == std::string::npos) break;
        } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
            i = source.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
        } else if (c == '"' || c == '\'') {
            for (++i; i < source.size() && source[i] != c && source[i] != '\n'; ++i) {
                if (source[i] != '\\') {
                    text += source[i];
                    continue;
                }
                const char kind = i + 1 < source.size() ? source[i + 1] : 0;
                const int digits = kind == 'u' ? 4 : kind == 'U' ? 8 : 0;
                if (digits && i + 1 + digits < source.size()) {
                    append_utf8(text, static_cast<char32_t>(std::stoul(source.substr(i + 2, digits), nullptr, 16)));
                    i += 1 + digits;
                } else {
                    ++i;  // the escaped character itself is ASCII
                }
            }
        }
    }
    return code_points(text);
}

TEST(InterfaceCharacters, ListHoldsEveryCharacterOfTheSourcesLiterals) {
    const std::u32string listed = code_points(kInterfaceCharacters);
    const std::set<char32_t> list(listed.begin(), listed.end());
    std::map<char32_t, std::string> missing;  // a character and one file that uses it
    std::size_t files = 0;
    for (const char* room : {"src/ui", "src/app"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(QUORVANE_SOURCE_DIR) / room)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            ++files;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            for (char32_t c : literal_characters(bytes.str()))
                if (c > 0x17F && !list.count(c)) missing.emplace(c, entry.path().filename().string());
        }
    }
    EXPECT_GT(files, 50u);
    for (const auto& [c, file] : missing) {
        std::string ch;
        append_utf8(ch, c);
        ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c) << " " << ch << " of " << file
                      << " is not in kInterfaceCharacters";
    }
}

TEST(InterfaceCharacters, LiteralScannerSeesLiteralsOnly) {
    EXPECT_EQ(literal_characters("f(\"a\\u2714b\"); // ★\n/* ✖ */ c = '\\n'; s = \"\\\"⏷\";"),
              U"a\u2714b\u23f7");  // escapes of ASCII characters are not kept
}

TEST(InterfaceCharacters, ToolkitFontsDrawThemAfterTheCall) {
    quorvane::testing::FrameDriver frames;
    const std::u32string listed = code_points(kInterfaceCharacters);
    // Characters of other origin that the toolkit shows (names, listings): in after the call.
    const std::string outside = "\xe2\x98\x85 \xe6\xbc\xa2\xe5\xad\x97";  // ★ 漢字
    frames.frame([&] {
        ensure_interface_glyphs();
        EXPECT_EQ(shown_by_toolkit(outside), outside);
    });
    frames.frame([&] {
        ImFont* font = ImGui::GetFont();
        for (char32_t c : listed) EXPECT_TRUE(font->FindGlyphNoFallback(static_cast<ImWchar>(c))) << std::hex << static_cast<std::uint32_t>(c);
        for (char32_t c : code_points(outside))
            EXPECT_TRUE(font->FindGlyphNoFallback(static_cast<ImWchar>(c))) << std::hex << static_cast<std::uint32_t>(c);
    });
}

TEST(InterfaceCharacters, PaintedTooltipKeepsEveryCharacter) {
    quorvane::testing::FrameDriver frames;
    const std::string tip = "org/repo\n\xe2\x98\x85 \xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x98\x80";  // ★ 漢字 😀
    frames.frame([&] { show_painted_tooltip(tip); });  // a new tooltip is measured before it shows
    const auto shapes = frames.frame([&] { show_painted_tooltip(tip); });
    std::string drawn;
    for (const auto& s : shapes)
        if (const auto* t = std::get_if<paint::Shape::Text>(&s.value))
            for (const auto& row : t->text->rows)
                for (const auto& g : row.glyphs) append_utf8(drawn, g.ch);
    // Every character but the line break is laid out by the painting layer, none replaced.
    EXPECT_EQ(drawn, "org/repo\xe2\x98\x85 \xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x98\x80");
    EXPECT_EQ(drawn.find("\xef\xbf\xbd"), std::string::npos);
}

// Under a list scrolled by the wheel the hovered row's tooltip changes at every step: its window
// has the size of the new text in that same frame, not a frame later.
TEST(Tooltips, AChangedTextIsSizedInTheFrameThatShowsIt) {
    struct Kind {
        const char* name;
        void (*show)(std::string_view);
    };
    for (const Kind& kind : {Kind{"toolkit text", show_tooltip}, Kind{"painted text", show_painted_tooltip}}) {
        SCOPED_TRACE(kind.name);
        quorvane::testing::FrameDriver frames;
        const ImVec2 pointer{300, 200};
        auto tooltip_size = [&](std::string_view text) {
            frames.frame(pointer, false, [&] { kind.show(text); });
            const ImGuiWindow* window = ImGui::FindWindowByName("##Tooltip_00");
            return window ? window->Size : ImVec2(0, 0);
        };
        for (std::string_view text : {"um", "um texto bem mais longo\nem duas linhas", "x", "Histórico · 1a2b3c4"}) {
            const ImVec2 shown = tooltip_size(text);
            const ImVec2 settled = tooltip_size(text);
            EXPECT_GT(shown.x, 0.0f) << text;
            EXPECT_EQ(shown.x, settled.x) << text;
            EXPECT_EQ(shown.y, settled.y) << text;
        }
        frames.pause([] {});
    }
}

}  // namespace
}  // namespace quorvane::ui
