/*
 * Checks which font files the interface picks and how the style is set on a toolkit context. Most
 * font tests pass a fake reader to interface_font_definitions, so the result depends on a chosen
 * set of paths and not on the machine's fonts. The fake gives each file its own path as content,
 * which lets a test tell from the stored bytes which candidate won. The tests that need a toolkit
 * context create and destroy their own, so fonts and style set in one do not carry over to the
 * next.
 */
#include "ui/kit/style.h"

#include "shell/font_registry.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <set>

#include "fixtures/temp_dir.h"

namespace quorvane::ui {
namespace {

using paint::FontFamily;

// Reads only the listed paths, each giving bytes that name the file.
FileReader reader_of(std::set<std::string> present) {
    // The set is captured by value because the reader outlives this call. A path outside the set
    // gives nullopt, which stands for a file that cannot be read.
    return [present](const std::string& path) -> std::optional<std::vector<std::uint8_t>> {
        if (!present.count(path)) return std::nullopt;
        return std::vector<std::uint8_t>(path.begin(), path.end());
    };
}

// at() throws for a name that was not loaded, so a missing font fails the test instead of
// comparing as empty text.
std::string bytes_of(const paint::FontDefinitions& d, const std::string& name) {
    auto span = d.font_data.at(name)->bytes;
    return std::string(span.begin(), span.end());
}

const std::vector<std::string> builtin_proportional = {"DejaVuSans", "Symbola", "FontAwesome"};
const std::vector<std::string> builtin_monospace = {"DejaVuSansMono", "DejaVuSans", "Symbola", "FontAwesome"};

// Keeps the order of both lists: {"ui-bold", "ui"} in front of the proportional list gives
// ui-bold, ui, DejaVuSans, Symbola, FontAwesome.
std::vector<std::string> with_front(std::vector<std::string> list, std::vector<std::string> front) {
    front.insert(front.end(), list.begin(), list.end());
    return front;
}

TEST(InterfaceFonts, AllThreeFilesPutInFrontOfTheirFamilies) {
    const auto d = interface_font_definitions(reader_of({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                                         "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                                         "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf"}));
    EXPECT_EQ(d.families.at(FontFamily::proportional()), with_front(builtin_proportional, {"ui"}));
    EXPECT_EQ(d.families.at(FontFamily::monospace()), with_front(builtin_monospace, {"code"}));
    // The regular file comes second in the bold family, ahead of the built-in fonts, so it is the
    // next choice when the bold file lacks a glyph.
    EXPECT_EQ(d.families.at(FontFamily::named("bold")), with_front(builtin_proportional, {"ui-bold", "ui"}));
    EXPECT_EQ(bytes_of(d, "code"), "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf");
    for (const char* name : {"ui", "ui-bold", "code"}) {
        const auto& data = *d.font_data.at(name);
        // Loaded files use the first face and neutral tweaks: no scaling and no vertical shift.
        EXPECT_EQ(data.index, 0u);
        EXPECT_EQ(data.tweak.scale, 1.0f);
        EXPECT_EQ(data.tweak.y_offset, 0.0f);
    }
}

TEST(InterfaceFonts, WindowsFilesWinOverTheFallbacks) {
    std::set<std::string> all;
    // With every candidate present, the order of the lists alone decides, so these expectations
    // pin the first entry of each list.
    for (const auto* list : {&ui_font_candidates(), &ui_bold_font_candidates(), &code_font_candidates()})
        all.insert(list->begin(), list->end());
    const auto d = interface_font_definitions(reader_of(all));
    EXPECT_EQ(bytes_of(d, "ui"), "C:/Windows/Fonts/segoeui.ttf");
    EXPECT_EQ(bytes_of(d, "ui-bold"), "C:/Windows/Fonts/segoeuib.ttf");
    EXPECT_EQ(bytes_of(d, "code"), "C:/Windows/Fonts/consola.ttf");
}

TEST(InterfaceFonts, MissingFilesLeaveTheBuiltInFonts) {
    // One regular file and nothing else: "ui" still leads both the proportional and the bold
    // family, while monospace keeps its built-in list.
    const auto no_bold = interface_font_definitions(reader_of({"/usr/share/fonts/noto/NotoSans-Regular.ttf"}));
    EXPECT_FALSE(no_bold.font_data.count("ui-bold"));
    EXPECT_FALSE(no_bold.font_data.count("code"));
    EXPECT_EQ(no_bold.families.at(FontFamily::named("bold")), no_bold.families.at(FontFamily::proportional()));
    EXPECT_EQ(no_bold.families.at(FontFamily::monospace()), builtin_monospace);

    const auto none = interface_font_definitions(reader_of({}));
    // Four is the number of distinct names in the two built-in lists: DejaVuSans, DejaVuSansMono,
    // Symbola and FontAwesome.
    EXPECT_EQ(none.font_data.size(), 4u);
    EXPECT_EQ(none.families.at(FontFamily::proportional()), builtin_proportional);
    EXPECT_EQ(none.families.at(FontFamily::named("bold")), builtin_proportional);
    // The store accepts them: bold text falls back to the proportional fonts.
    paint::FontStore store(1.0f, 4096, none);
    EXPECT_GT(store.row_height(bold_font(12.4f)), 0.0f);
}

TEST(InterfaceFonts, AddFontReplacesAndPutsFirst) {
    paint::FontDefinitions d;
    // Each call puts its name at the front of the family, so "y" ends up before "x". The second
    // "x" replaces the shared data, two bytes becoming one, yet family "f" goes on listing that
    // name.
    add_font(d, "x", {1, 2}, FontFamily::named("f"));
    add_font(d, "y", {3}, FontFamily::named("f"));
    add_font(d, "x", {4}, FontFamily::named("g"));
    EXPECT_EQ(d.families.at(FontFamily::named("f")), (std::vector<std::string>{"y", "x"}));
    EXPECT_EQ(d.families.at(FontFamily::named("g")), (std::vector<std::string>{"x"}));
    EXPECT_EQ(d.font_data.at("x")->bytes.size(), 1u);
}

TEST(InterfaceFonts, OnlyWholeReadableFilesCount) {
    testing::TempDir dir;
    // The length is given because the content starts with a zero byte, which would end a plain C
    // string at once.
    dir.write("font.ttf", std::string("\0\1\2", 3));
    // A directory with a font's extension must be refused like a missing file, not read as an
    // empty font.
    std::filesystem::create_directory(dir / "folder.ttf");
    EXPECT_EQ(read_whole_file((dir / "font.ttf").string()), (std::vector<std::uint8_t>{0, 1, 2}));
    EXPECT_FALSE(read_whole_file((dir / "folder.ttf").string()));
    EXPECT_FALSE(read_whole_file((dir / "missing.ttf").string()));
}

TEST(InterfaceFonts, SetupInstallsTheDefinitionsForTheContext) {
    ImGuiContext* ctx = ImGui::CreateContext();
    EXPECT_FALSE(shell::installed_font_definitions(ctx));
    EXPECT_EQ(shell::font_definitions_version(ctx), 0u);
    setup_fonts(ctx);
    auto d = shell::installed_font_definitions(ctx);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->families.count(FontFamily::named("bold")));
    EXPECT_EQ(shell::font_definitions_version(ctx), 1u);
    // From here on ctx is a dangling pointer that serves as a lookup key, so the lookups below
    // must not dereference it.
    ImGui::DestroyContext(ctx);
    // A context made later at the same address must not find them.
    EXPECT_FALSE(shell::installed_font_definitions(ctx));
    EXPECT_EQ(shell::font_definitions_version(ctx), 0u);
}

TEST(LightStyle, TextStylesAndFonts) {
    EXPECT_EQ(text_style_font(TextStyle::Body), (paint::FontSpec{12.4f, FontFamily::proportional()}));
    EXPECT_EQ(text_style_font(TextStyle::Small).size, 11.0f);
    EXPECT_EQ(text_style_font(TextStyle::Heading).size, 19.0f);
    EXPECT_EQ(text_style_font(TextStyle::Monospace), (paint::FontSpec{12.0f, FontFamily::monospace()}));
    EXPECT_EQ(bold_font(13.0f), (paint::FontSpec{13.0f, FontFamily::named("bold")}));
}

TEST(LightStyle, AppliedToTheToolkit) {
    ImGuiContext* ctx = ImGui::CreateContext();
    apply_style(ctx);
    // GetStyle reads the current context, so ctx has to be current before the reference is taken.
    ImGui::SetCurrentContext(ctx);
    const ImGuiStyle& s = ImGui::GetStyle();
    // Packs a colour as 0xRRGGBB and ignores alpha. Adding 0.5 before the cast rounds to nearest:
    // 229 / 255 times 255 may land just under 229 and would otherwise be cut to 228.
    auto hex = [](const ImVec4& c) {
        return (static_cast<int>(c.x * 255 + 0.5f) << 16) | (static_cast<int>(c.y * 255 + 0.5f) << 8) |
               static_cast<int>(c.z * 255 + 0.5f);
    };
    EXPECT_EQ(hex(s.Colors[ImGuiCol_Button]), 0xe5e5e5);
    EXPECT_EQ(hex(s.Colors[ImGuiCol_Border]), 0xadadad);
    EXPECT_EQ(hex(s.Colors[ImGuiCol_ButtonHovered]), 0xe5f1fb);
    EXPECT_EQ(hex(s.Colors[ImGuiCol_ButtonActive]), 0xcce4f7);
    EXPECT_EQ(hex(s.Colors[ImGuiCol_WindowBg]), 0xf2f2f2);
    EXPECT_EQ(hex(s.Colors[ImGuiCol_TextSelectedBg]), 0xadd6ff);
    EXPECT_EQ(hex(s.Colors[ImGuiCol_Text]), 0x1e1e1e);
    EXPECT_EQ(s.FrameRounding, 1.0f);
    EXPECT_EQ(s.WindowRounding, 2.0f);
    EXPECT_EQ(s.PopupRounding, 1.0f);
    EXPECT_EQ(s.ScrollbarSize, 9.0f);
    EXPECT_EQ(s.GrabMinSize, 12.0f);
    EXPECT_EQ(s.ItemSpacing.x, 6.0f);
    EXPECT_EQ(s.ItemSpacing.y, 4.0f);
    EXPECT_EQ(s.FramePadding.x, 8.0f);
    EXPECT_EQ(s.FramePadding.y, 2.0f);
    const Style& light = light_style();
    EXPECT_EQ(light.hovered.expansion, 0.0f);  // a hovered widget does not grow
    EXPECT_FALSE(light.scroll.floating);
    EXPECT_FALSE(light.labels_selectable);
    // s refers to the style inside ctx and must not be used after this.
    ImGui::DestroyContext(ctx);
}

}  // namespace
}  // namespace quorvane::ui
