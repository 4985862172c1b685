/*
 * Checks the kit's date formatting, combo contents and painted widgets. The first tests call plain
 * functions and compare their results. The rest run whole toolkit frames through the WidgetFrames
 * fixture, which feeds a pointer position and button state and hands back the shapes painted.
 * Plain frames leave out the toolkit's own meshes, so shape counts and indexes cover what the kit
 * paints itself. Pointer state carries over between frames, so a click takes a hover frame, a
 * press frame and a release frame, in that order.
 */
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/frame_driver.h"
#include "model/action.h"

namespace quorvane::ui {
namespace {

using paint::Point2;
using paint::Rect;
using paint::Shape;
using paint::Srgba8;

// Shared by the text tests, so widths measured in one call can be compared with those of another.
const paint::FontSpec body{12.4f, paint::FontFamily::proportional()};

TEST(ShortDate, Formats) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Input that does not parse comes back unchanged. Otherwise the digits are used as written:
    // seconds and offset are dropped without any time zone conversion, so "09:07:33 +0100" becomes
    // "9:07".
    const Case cases[] = {
        {"2024-03-05 09:07:33 +0100", "5 mar 2024 9:07"},  // minutes as written, hour without zero
        {"2024-12-31 23:59", "31 dez 2024 23:59"},
        {"2024-01-10 00:00:00 -0300", "10 jan 2024 0:00"},
        {"2024-03-05 09:xy", "5 mar 2024 9:xy"},        // minutes are not checked
        {"2024/03/05T09.07", "5 mar 2024 9:07"},        // nor the separators
        {"+024-03-05 +9:07", "5 mar 24 9:07"},          // a leading plus is a number
        {"2024-13-05 10:00", "2024-13-05 10:00"},       // month 13
        {"2024-00-05 10:00", "2024-00-05 10:00"},
        {"2024-03-05 9", "2024-03-05 9"},               // too short
        {"2024-03-05 ab:07", "2024-03-05 ab:07"},
        {"20x4-03-05 09:07", "20x4-03-05 09:07"},
        {"2024-03-05 09:0\xc3\xa9", "2024-03-05 09:0\xc3\xa9"},  // a cut inside "é"
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(format_short_date(c.in), c.out) << c.in;
}

TEST(LongDate, Formats) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Stricter than the short form: the separators and the day of the month are checked, so 29
    // February passes for 2024 and not for 2023. The time is copied only when it has seconds;
    // "09:07" alone is dropped and leaves the trailing space.
    const Case cases[] = {
        {"2024-03-05 09:07:33", "terça-feira, 5 de março de 2024 09:07:33"},
        {"2024-03-05 09:07:33 +0100", "terça-feira, 5 de março de 2024 09:07:33"},
        {"2024-03-05", "terça-feira, 5 de março de 2024 "},  // no time: ends in a space
        {"2024-03-05 09:07", "terça-feira, 5 de março de 2024 "},
        {"2024-01-01 08:00:00", "segunda-feira, 1 de janeiro de 2024 08:00:00"},
        {"2024-02-29 12:00:00", "quinta-feira, 29 de fevereiro de 2024 12:00:00"},
        {"2024-03-09", "sábado, 9 de março de 2024 "},
        {"2024-03-10", "domingo, 10 de março de 2024 "},
        {"2025-12-25", "quinta-feira, 25 de dezembro de 2025 "},
        {"2024-02-30", "2024-02-30"},  // no such day
        {"2023-02-29", "2023-02-29"},
        {"2024-13-01", "2024-13-01"},
        {"2024/03/05", "2024/03/05"},
        {"2024-03", "2024-03"},
        {"2024-03-0\xc3\xa9", "2024-03-0\xc3\xa9"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(format_long_date(c.in), c.out) << c.in;
}

TEST(RunGitAction, CarriesOneCommandInTheRepository) {
    // The arguments must arrive as separate, unchanged elements. "-odd" looks like an option, and
    // the "--" before it is what makes git take it as a name.
    const Action action = make_run_git_action("/tmp/repo", "Criando ramo", {"branch", "--", "-odd"});
    // get_if gives null for another kind of action, and the ASSERT stops the test before that null
    // is dereferenced.
    const auto* run = std::get_if<Action::RunGit>(&action.value);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->request.title, "Criando ramo");
    EXPECT_EQ(run->request.repo_path, std::filesystem::path("/tmp/repo"));
    ASSERT_EQ(run->request.commands.size(), 1u);
    EXPECT_EQ(run->request.commands[0], (std::vector<std::string>{"branch", "--", "-odd"}));
}

std::vector<std::string> labels(const std::vector<ComboEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.label);
    return out;
}

// Returns the indexes of all selected entries, so a test also notices two selected at once or
// none.
std::vector<std::size_t> selected(const std::vector<ComboEntry>& entries) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].selected) out.push_back(i);
    return out;
}

TEST(ComboContents, BranchFilter) {
    std::vector<LocalBranch> branches(2);
    branches[0].name = "main";
    branches[0].upstream = "origin/main";
    branches[1].name = "topic";
    // Two fixed entries come before the branches, so branch i sits at index i + 2: "topic" is
    // branch 1 and entry 3. The upstream is shown only for a branch that has one.
    const auto all = branch_filter_entries(HistoryBranchFilter::AllBranches{}, branches);
    EXPECT_EQ(labels(all), (std::vector<std::string>{"Todos os ramos", "Ramo atual", "main → origin/main", "topic"}));
    EXPECT_EQ(selected(all), (std::vector<std::size_t>{0}));
    EXPECT_EQ(selected(branch_filter_entries(HistoryBranchFilter::CurrentBranch{}, branches)),
              (std::vector<std::size_t>{1}));
    EXPECT_EQ(selected(branch_filter_entries(HistoryBranchFilter::Branch{"topic"}, branches)),
              (std::vector<std::size_t>{3}));
    // A filter naming a branch that no longer exists selects nothing; it does not fall back to a
    // fixed entry.
    EXPECT_TRUE(selected(branch_filter_entries(HistoryBranchFilter::Branch{"gone"}, branches)).empty());

    // The way back from index to filter uses the same offset of two, so the two functions must
    // change together.
    EXPECT_EQ(branch_filter_for_entry(0, branches), HistoryBranchFilter{HistoryBranchFilter::AllBranches{}});
    EXPECT_EQ(branch_filter_for_entry(1, branches), HistoryBranchFilter{HistoryBranchFilter::CurrentBranch{}});
    // The branch entry stores the name, never the label with its upstream.
    EXPECT_EQ(branch_filter_for_entry(2, branches), HistoryBranchFilter{HistoryBranchFilter::Branch{"main"}});
}

TEST(ComboContents, WorktreeBranchDisablesBranchesCheckedOutElsewhere) {
    std::vector<LocalBranch> branches(3);
    branches[0].name = "main";
    branches[1].name = "feature";
    branches[2].name = "fix";
    std::vector<Worktree> worktrees(2);
    worktrees[0].path = "/work/repo";
    worktrees[0].branch = "main";
    worktrees[1].path = "/work/repo-detached";  // detached: holds no branch
    // There are no fixed entries here, so indexes match the branches. "main" is held by the first
    // worktree, whose label shows just the last part of its path: "/work/repo" becomes "repo". The
    // detached worktree blocks no branch.
    const auto entries = worktree_branch_entries("feature", branches, worktrees);
    EXPECT_EQ(labels(entries), (std::vector<std::string>{"main  (aberto em repo)", "feature", "fix"}));
    EXPECT_FALSE(entries[0].enabled);
    EXPECT_TRUE(entries[1].enabled && entries[2].enabled);
    EXPECT_EQ(selected(entries), (std::vector<std::size_t>{1}));
}

TEST(ComboContents, FixedFirstEntriesAndAccountLabels) {
    const std::vector<std::pair<std::string, std::string>> orgs = {{"k1", "Acme"}, {"k2", "Pessoal"}};
    // One fixed entry shifts the organisations by one: no choice selects index 0, and orgs[1]
    // selects index 2.
    EXPECT_EQ(labels(org_filter_entries(std::nullopt, orgs)), (std::vector<std::string>{"Todas", "Acme", "Pessoal"}));
    EXPECT_EQ(selected(org_filter_entries(std::nullopt, orgs)), (std::vector<std::size_t>{0}));
    EXPECT_EQ(selected(org_filter_entries(orgs[1], orgs)), (std::vector<std::size_t>{2}));

    const std::vector<std::string> folders = {"Trabalho", "Casa"};
    EXPECT_EQ(labels(repo_folder_entries("", folders)), (std::vector<std::string>{"[Raiz]", "Trabalho", "Casa"}));
    EXPECT_EQ(selected(repo_folder_entries("", folders)), (std::vector<std::size_t>{0}));
    // The same shift applies to folders: "Casa" is folder 1 and entry 2.
    EXPECT_EQ(selected(repo_folder_entries("Casa", folders)), (std::vector<std::size_t>{2}));

    // The order is checked as well as the labels, since the options follow the list passed in.
    const auto auth = account_auth_options(all_auth_kinds);
    ASSERT_EQ(auth.size(), 4u);
    EXPECT_EQ(auth[0].second, "Token de acesso pessoal");
    EXPECT_EQ(auth[1].second, "Usuário e senha");
    EXPECT_EQ(auth[2].second, "Token de API");
    EXPECT_EQ(auth[3].second, "Sem login (só públicos)");
    const ServiceKind some[] = {ServiceKind::GitLabServer, ServiceKind::BitbucketServer};
    const auto services = account_service_options(some);
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(services[0].second, "GitLab (servidor próprio)");
    EXPECT_EQ(services[1].first, ServiceKind::BitbucketServer);
    // The flag is the option's value: false stands for HTTPS and true for SSH.
    const bool both[] = {false, true};
    const auto protocols = account_protocol_options(both);
    EXPECT_EQ(protocols[0].second, "HTTPS");
    EXPECT_EQ(protocols[1].second, "SSH");
}

// --- Painting and widgets, through the toolkit bridge ----------------------------------------------

class WidgetFrames : public ::testing::Test {
protected:
    // A 400 x 300 window at the origin with the toolkit's own padding.
    quorvane::testing::FrameDriver frames{{.width = 400, .height = 300, .style = quorvane::testing::ToolkitStyle::Toolkit, .padding = 8, .border = std::nullopt}};

    // Runs one frame with the pointer at mouse (button held when down); returns the program's own
    // shapes of the frame.
    std::vector<Shape> frame(ImVec2 mouse, bool down, const std::function<void()>& body) {
        return frames.frame(mouse, down, body);
    }
    // The same with the toolkit's meshes.
    const std::vector<paint::ClippedShape>& frame_with_meshes(ImVec2 mouse, bool down,
                                                              const std::function<void()>& body) {
        // The filtered list is dropped on purpose; last_shapes gives the same frame with the
        // meshes kept. Callers read the result before they run another frame.
        frames.frame(mouse, down, body);
        return frames.last_shapes();
    }
    // The pointer lies outside the 400 x 300 window, so nothing is hovered and widgets paint their
    // resting look.
    std::vector<Shape> frame(const std::function<void()>& body) { return frame({-100, -100}, false, body); }
};

// The result refers into the caller's vector, so that vector must stay alive and unassigned while
// the text is in use. With no shapes at(0) throws, and with another kind of shape std::get throws,
// so the test fails either way.
const Shape::Text& only_text(const std::vector<Shape>& shapes) {
    EXPECT_EQ(shapes.size(), 1u);
    return std::get<Shape::Text>(shapes.at(0).value);
}

// Collects the characters that were laid out, which can differ from the input when text was cut.
std::u32string row_chars(const paint::LaidOutText& text, std::size_t row) {
    std::u32string out;
    for (const auto& g : text.rows.at(row).glyphs) out += g.ch;
    return out;
}

TEST_F(WidgetFrames, PaintTextCutsToOneRow) {
    // Starts at -1 so that the 0 expected below proves the call returned it.
    float width = -1;
    // 4 points or less paints nothing.
    EXPECT_TRUE(frame([&] { width = paint_text(ImGui::GetWindowDrawList(), 10, 10, 4, "abc", body, Srgba8::black()); })
                    .empty());
    EXPECT_EQ(width, 0);

    const std::string long_text = "Uma mensagem de commit bem comprida que não cabe";
    // The fractional position makes the rounding visible: x 10.4 must become 10, and y is rounded
    // after half the text height is taken off.
    auto shapes = frame([&] { width = paint_text(ImGui::GetWindowDrawList(), 10.4f, 30.3f, 60, long_text, body, Srgba8::black()); });
    const Shape::Text& cut = only_text(shapes);
    ASSERT_EQ(cut.text->rows.size(), 1u);
    // The last glyph is the ellipsis, which has to fit within the 60 points together with the text
    // kept.
    EXPECT_EQ(cut.text->rows[0].glyphs.back().ch, U'\u2026');
    EXPECT_LE(width, 60);
    // The lower bound catches a cut that throws away far more text than needed.
    EXPECT_GT(width, 30);
    EXPECT_FLOAT_EQ(width, cut.text->rect.width());
    // Left edge on the rounded x, vertically centred on y, whole pixels.
    const float h = cut.text->rect.height();
    EXPECT_EQ(cut.pos, (Point2{10, std::round(30.3f - h / 2)}));
    EXPECT_EQ(cut.fallback_colour, Srgba8::black());

    // A newline does not start a second row.
    shapes = frame([&] { paint_text(ImGui::GetWindowDrawList(), 0, 50, 300, "linha um\nlinha dois", body, Srgba8::black()); });
    const Shape::Text& joined = only_text(shapes);
    ASSERT_EQ(joined.text->rows.size(), 1u);
    EXPECT_EQ(row_chars(*joined.text, 0).find(U'\u2026'), std::u32string::npos);
}

TEST_F(WidgetFrames, MeasuredAndCentredText) {
    float one = 0, two = 0, widest = 0;
    Rect covered;
    // Measuring happens inside the frame but paints nothing, which is why one shape is expected in
    // the end.
    const auto shapes = frame([&] {
        one = text_width("linha", body);
        two = text_width("linha dois", body);
        widest = text_width("linha\nlinha dois", body);
        covered = paint_centered_text(ImGui::GetWindowDrawList(), 200, 100, "Carregando", body, Srgba8::black());
    });
    EXPECT_GT(two, one);
    EXPECT_FLOAT_EQ(widest, two);  // the widest row counts
    const Shape::Text& text = only_text(shapes);
    EXPECT_NEAR(covered.center().x, 200, 1e-3);
    EXPECT_NEAR(covered.center().y, 100, 1e-3);
    // The returned rect is the area covered on screen: the layout's own rect moved by the painted
    // position.
    EXPECT_EQ(covered, text.text->rect.translated(text.pos.to_vec()));
}

TEST_F(WidgetFrames, RulesAndLabelCell) {
    ImVec2 cell_min;
    const auto shapes = frame([&] {
        // The arguments are the two x ends and then y, giving (5,20) to (50,20). The vertical rule
        // takes x first and then the two y ends, giving (7,1) to (7,9).
        paint_hline(ImGui::GetWindowDrawList(), 5, 50, 20, Srgba8::black());
        paint_vline(ImGui::GetWindowDrawList(), 7, 1, 9, Srgba8::black());
        // Read before the cell is shown, because showing it moves the cursor.
        cell_min = ImGui::GetCursorScreenPos();
        show_label_cell(80, "Autor");
    });
    ASSERT_EQ(shapes.size(), 3u);
    const auto& h = std::get<Shape::Segment>(shapes[0].value);
    EXPECT_EQ(h.points[0], (Point2{5, 20}));
    EXPECT_EQ(h.points[1], (Point2{50, 20}));
    EXPECT_FLOAT_EQ(h.stroke.width, 1);
    const auto& v = std::get<Shape::Segment>(shapes[1].value);
    EXPECT_EQ(v.points[1], (Point2{7, 9}));
    const auto& label = std::get<Shape::Text>(shapes[2].value);
    EXPECT_EQ(label.fallback_colour, (Srgba8{0x50, 0x5f, 0x79, 0xff}));
    EXPECT_FLOAT_EQ(label.pos.x, std::round(cell_min.x));
    // The text is centred 8.5 below the top of the cell; the tolerance of half a point leaves room
    // for a position rounded to whole pixels.
    EXPECT_NEAR(label.pos.y + label.text->rect.height() / 2, cell_min.y + 8.5f, 0.5f);
}

TEST_F(WidgetFrames, SplitterReactsTwoPointsBeyondItsSides) {
    // The bar is 4 wide, and with 2 points more on each side it reacts from 198 to 206. The cases
    // below lie half a point inside and outside those limits.
    const Rect bar{{200, 20}, {204, 280}};  // a vertical bar splitting left from right
    std::optional<Point2> drag;
    // Runs one frame at mid height and overwrites drag, so drag tells about the latest frame
    // alone.
    const auto run = [&](float x, bool down) {
        return frame({x, 150}, down, [&] { drag = show_splitter(bar, "split", true); });
    };
    struct Case {
        float x;
        bool reacts;
    };
    const Case cases[] = {{202, true}, {198.5f, true}, {205.5f, true}, {197.5f, false}, {206.5f, false}};
    for (const Case& c : cases) {
        // A press counts when the button goes down over an item already hovered, so a frame with
        // the button up has to come first. The result is read after a second held frame.
        run(c.x, false);  // hover first, then press
        run(c.x, true);
        run(c.x, true);
        EXPECT_EQ(drag.has_value(), c.reacts) << c.x;
        if (drag) {
            EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_ResizeEW);
        }
        // Releasing ends the drag and leaves the button up for the next case.
        run(c.x, false);
        EXPECT_FALSE(drag.has_value());
    }
    // While held the bar follows the pointer beyond its area.
    run(202, false);
    run(202, true);
    // The pointer is now 56 points right of the bar. The drag goes on because the press began on
    // the bar, and it reports the pointer's position rather than a distance moved.
    run(260, true);
    ASSERT_TRUE(drag.has_value());
    EXPECT_EQ(*drag, (Point2{260, 150}));
    run(260, false);

    // It paints its own rect and a line along its middle.
    const auto shapes = run(-50, false);
    // The fill comes first and the line second, so the line is painted on top. Its x is the middle
    // of the bar: (200 + 204) / 2 = 202.
    ASSERT_EQ(shapes.size(), 2u);
    const auto& fill = std::get<Shape::Rectangle>(shapes[0].value);
    EXPECT_EQ(fill.rect, bar);
    EXPECT_EQ(fill.fill, (Srgba8{0xf5, 0xf5, 0xf5, 0xff}));
    const auto& line = std::get<Shape::Segment>(shapes[1].value);
    EXPECT_EQ(line.points[0], (Point2{202, 20}));
    EXPECT_EQ(line.points[1], (Point2{202, 280}));
    EXPECT_EQ(line.stroke.colour, (Srgba8{0xd7, 0xd7, 0xd7, 0xff}));

    // A horizontal bar grows up and down and shows the up-down cursor.
    const Rect across{{20, 100}, {380, 104}};
    // y 98.5 is 1.5 above the bar's top edge, outside the painted rect but within the 2 points
    // added.
    frame({100, 98.5f}, false, [&] { drag = show_splitter(across, "rows", false); });
    frame({100, 98.5f}, true, [&] { drag = show_splitter(across, "rows", false); });
    EXPECT_TRUE(drag.has_value());
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_ResizeNS);
    // Lets go of the button so that the drag does not outlast the test's last check.
    frame({100, 98.5f}, false, [&] { drag = show_splitter(across, "rows", false); });
}

TEST_F(WidgetFrames, SearchFieldShowsTheMagnifierOnlyWhileEmpty) {
    std::string text;
    WidgetResponse r;
    auto shapes = frame([&] { r = show_search_field(text, "Filtrar", 150); });
    ASSERT_EQ(shapes.size(), 2u);  // the magnifier's ring and handle
    const auto& ring = std::get<Shape::Circle>(shapes[0].value);
    EXPECT_EQ(ring.stroke.colour, (Srgba8{0xad, 0xad, 0xad, 0xff}));
    // The ring's centre lies 12 + 1.1 = 13.1 left of the field's right edge and 1.1 above its
    // middle, since 2 * 11 / 20 is 1.1.
    EXPECT_NEAR(ring.centre.x, r.rect.max.x - 12 - 2 * 11.f / 20, 1e-3);
    EXPECT_NEAR(ring.centre.y, r.rect.center().y - 2 * 11.f / 20, 1e-3);
    EXPECT_NEAR(r.rect.width(), 150, 0.5f);

    text = "abc";
    shapes = frame([&] { r = show_search_field(text, "Filtrar", 150); });
    // The typed text is drawn by the toolkit as a mesh, which frame leaves out, so no shapes means
    // no magnifier.
    EXPECT_TRUE(shapes.empty());

    // A field without a magnifier paints none of its own even while empty.
    SearchFieldLook plain;
    plain.glass = SearchGlass::None;
    text.clear();
    EXPECT_TRUE(frame([&] { r = show_search_field(text, "Pesquisar", 150, plain); }).empty());
}

// The right end of the toolkit's drawing in its opaque text colour (text and cursor), or none.
std::optional<float> text_right_end(const std::vector<paint::ClippedShape>& shapes) {
    // Takes the packed colour apart with the toolkit's shifts, so the channel order of its
    // configuration does not matter. Needs a current context. Vertices match only on an exact
    // colour, which keeps out the field's background and the paler hint.
    const ImU32 c = ImGui::GetColorU32(ImGuiCol_Text);
    const Srgba8 text{static_cast<std::uint8_t>(c >> IM_COL32_R_SHIFT), static_cast<std::uint8_t>(c >> IM_COL32_G_SHIFT),
                      static_cast<std::uint8_t>(c >> IM_COL32_B_SHIFT), 0xff};
    std::optional<float> right;
    for (const paint::ClippedShape& s : shapes) {
        const auto* mesh = std::get_if<Shape::Mesh>(&s.shape.value);
        if (!mesh || !mesh->mesh) continue;
        // value_or starts the maximum at the first matching vertex, so with no match the result
        // stays empty rather than 0.
        for (const paint::Vertex& v : mesh->mesh->vertices)
            if (v.colour == text) right = std::max(right.value_or(v.pos.x), v.pos.x);
    }
    return right;
}

TEST_F(WidgetFrames, SearchFieldKeepsTextOutOfTheMagnifiersRoom) {
    SearchFieldLook ring;
    ring.padding = {12, 5};
    ring.glass_room = 30;
    ring.glass = SearchGlass::Ring;
    // Runs once with the default look and once with custom padding and a room of 30, so the limit
    // is shown to follow glass_room.
    for (const SearchFieldLook& look : {SearchFieldLook{}, ring}) {
        SCOPED_TRACE(look.glass_room);
        // Eighty wide letters overflow a 150 point field by far, so the text is certain to reach
        // the limit.
        std::string text(80, 'm');
        WidgetResponse r;
        float next_x = 0;
        // The return type is spelled out because a deduced one would drop the reference and copy
        // the whole shape list.
        const auto run = [&](ImVec2 mouse, bool down) -> const std::vector<paint::ClippedShape>& {
            return frame_with_meshes(mouse, down, [&] {
                r = show_search_field(text, "Filtrar", 150, look);
                // Keeps the cursor on the field's line, so next_x shows where a following widget
                // would start.
                ImGui::SameLine();
                next_x = ImGui::GetCursorScreenPos().x;
            });
        };
        // At rest, the start of a long text shows up to the room and no further.
        auto right = text_right_end(run({-100, -100}, false));
        ASSERT_TRUE(right);
        // Text must end left of the room, yet no more than 15 short of it. With a room of 30 that
        // is between 45 and 30 points from the right edge. The lower bound catches text clipped
        // too early.
        EXPECT_LE(*right, r.rect.max.x - look.glass_room + 0.01f);
        EXPECT_GT(*right, r.rect.max.x - look.glass_room - 15);
        // The frame is the whole width, and what follows on the line starts after it.
        EXPECT_NEAR(r.rect.width(), 150, 0.5f);
        EXPECT_FLOAT_EQ(next_x, r.rect.max.x + ImGui::GetStyle().ItemSpacing.x);

        // Typing at the end scrolls the text; it and the cursor stay left of the room.
        const ImVec2 inside{r.rect.min.x + 20, r.rect.center().y};
        // Hover, press and release give the field the keyboard; characters sent before that would
        // be lost.
        run(inside, false);
        run(inside, true);
        run(inside, false);
        // The characters wait in the input queue until the next frame takes them. The one after it
        // is measured, once the field has had a frame to scroll.
        ImGui::GetIO().AddInputCharactersUTF8("mmmm");
        run(inside, false);
        right = text_right_end(run(inside, false));
        // 80 letters plus the 4 typed: this proves that the input arrived, without which the limit
        // check below would say nothing about typing.
        EXPECT_EQ(text, std::string(84, 'm'));
        ASSERT_TRUE(right);
        EXPECT_LE(*right, r.rect.max.x - look.glass_room + 0.01f);
        run({-100, -100}, true);  // a press elsewhere ends the editing
        run({-100, -100}, false);
    }
}

TEST_F(WidgetFrames, SearchFieldRingStaysOverTypedText) {
    SearchFieldLook look;
    look.glass = SearchGlass::Ring;
    // Unlike the default magnifier, this one must look the same with and without text.
    for (const char* start : {"", "abc"}) {
        std::string text = start;
        WidgetResponse r;
        const auto shapes = frame([&] { r = show_search_field(text, "Pesquisar", 200, look); });
        ASSERT_EQ(shapes.size(), 2u) << start;  // the ring and its handle
        const auto& circle = std::get<Shape::Circle>(shapes[0].value);
        // Placed from the top right corner, 17 in and 14 down, so it does not depend on the
        // field's height.
        EXPECT_EQ(circle.centre, (Point2{r.rect.max.x - 17, r.rect.min.y + 14}));
        EXPECT_FLOAT_EQ(circle.radius, 5);
        EXPECT_EQ(circle.stroke.colour, (Srgba8{0x96, 0x96, 0x96, 0xff}));
        const auto& handle = std::get<Shape::Segment>(shapes[1].value);
        // The handle runs diagonally and starts just outside the ring: 3.6 along both axes is
        // about 5.09 from the centre, against a radius of 5.
        EXPECT_EQ(handle.points[0], (Point2{circle.centre.x + 3.6f, circle.centre.y + 3.6f}));
        EXPECT_EQ(handle.points[1], (Point2{circle.centre.x + 7.5f, circle.centre.y + 7.5f}));
    }
}

TEST_F(WidgetFrames, HoverButtonShadesWhileHoveredAndReportsClicks) {
    const Rect area{{50, 50}, {80, 70}};
    WidgetResponse r;
    const auto run = [&](ImVec2 mouse, bool down) {
        return frame(mouse, down, [&] { r = show_hover_button(area, "close", "Fechar aba"); });
    };
    // With the pointer elsewhere the button is invisible, so whatever is painted beneath it shows
    // unchanged.
    EXPECT_TRUE(run({10, 10}, false).empty());
    EXPECT_FALSE(r.hovered);
    const auto shapes = run({60, 60}, false);
    EXPECT_TRUE(r.hovered);
    ASSERT_EQ(shapes.size(), 1u);
    const auto& shade = std::get<Shape::Rectangle>(shapes[0].value);
    EXPECT_EQ(shade.rect, area);
    // Black at an alpha of 20 out of 255: a light shade that lets the content below show through.
    EXPECT_EQ(shade.fill, (Srgba8{0, 0, 0, 20}));
    EXPECT_EQ(shade.corner_radii, Shape::CornerRadii::same(2));
    // Pressing alone is no click; it is reported on the frame where the button is released over
    // the area.
    run({60, 60}, true);
    EXPECT_FALSE(r.clicked);
    run({60, 60}, false);
    EXPECT_TRUE(r.clicked);
}

TEST_F(WidgetFrames, MenuSeparatorAndMenuStyle) {
    // Declared outside the frame so that the values can be checked after it has ended.
    ImVec2 start, after, spacing, padding;
    Rect first, second;
    const auto shapes = frame([&] {
        {
            // The style lasts as long as this object. It needs a name, since an unnamed result
            // would be destroyed at once and restore the style before any entry is shown. The
            // inner braces end it ahead of the check that follows them.
            auto scope = apply_menu_style(0);
            spacing = ImGui::GetStyle().ItemSpacing;
            padding = ImGui::GetStyle().FramePadding;
            ImGui::Button("Abrir");
            first = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y}, {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
            ImGui::Button("Fechar");
            second = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y}, {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
            start = ImGui::GetCursorScreenPos();
            show_menu_separator();
            after = ImGui::GetCursorScreenPos();
        }
        EXPECT_NE(ImGui::GetStyle().ItemSpacing.x, 0);  // the scope restored the window's style
    });
    EXPECT_EQ(spacing.x, 0);
    EXPECT_EQ(spacing.y, 0);
    EXPECT_EQ(padding.x, 32);
    EXPECT_GE(padding.y, 2);
    // Entries are 21 high and follow each other without a gap.
    EXPECT_NEAR(first.height(), menu_entry_height, 0.5f);
    // The second entry starts exactly where the first ends, which relies on the vertical spacing
    // of 0 checked above.
    EXPECT_FLOAT_EQ(second.min.y, first.max.y);
    // The two buttons are toolkit meshes, so the separator's line is the one shape left.
    ASSERT_EQ(shapes.size(), 1u);
    const auto& line = std::get<Shape::Segment>(shapes[0].value);
    EXPECT_FLOAT_EQ(line.points[0].x, start.x + 10);
    // The separator takes up 7 points in height and its line runs through the middle, 3.5 down and
    // 10 in from the left.
    EXPECT_FLOAT_EQ(line.points[0].y, start.y + 3.5f);
    EXPECT_EQ(line.stroke.colour, (Srgba8{0xbe, 0xbe, 0xbe, 0xff}));
    EXPECT_FLOAT_EQ(after.y, start.y + 7);
}

TEST_F(WidgetFrames, ComboEntryClickStoresTheValue) {
    // Entries are listed top to bottom in the window; click the second one.
    std::vector<LocalBranch> branches(1);
    // With one branch the rows are the two fixed entries and then "main", so the branch is on the
    // third row.
    branches[0].name = "main";
    HistoryBranchFilter filter;
    const auto show = [&] { show_branch_filter_contents(filter, branches); };
    float top = 0, row = 0;
    // The layout can be read only inside a frame, so an extra frame without entries measures where
    // rows begin and how tall they are.
    frame([&] {
        top = ImGui::GetCursorScreenPos().y;
        row = ImGui::GetTextLineHeightWithSpacing();
    });
    // 2.5 rows below the top is the middle of the third row, so small differences in height do not
    // move the click to a neighbour.
    const ImVec2 third_row{40, top + 2.5f * row};
    frame(third_row, false, show);
    frame(third_row, true, show);
    frame(third_row, false, show);
    EXPECT_EQ(filter, HistoryBranchFilter{HistoryBranchFilter::Branch{"main"}});

    // The option form reports a change only when the value differs.
    int value = 1;
    bool changed = false;
    const std::vector<std::pair<int, std::string>> options = {{1, "Data"}, {2, "Topológica"}};
    // A change is reported on a single frame of the three that make up a click. Joining the
    // results keeps it when later frames return false.
    const auto show_options = [&] { changed |= show_option_contents<int>(value, options); };
    // The first row holds value 1, which is already set, so a click there must report no change.
    const ImVec2 first_row{40, top + 0.5f * row};
    frame(first_row, false, show_options);
    frame(first_row, true, show_options);
    frame(first_row, false, show_options);
    EXPECT_FALSE(changed);
    // The second row holds value 2. changed is still false here, so the true expected below comes
    // from this click.
    const ImVec2 second_row{40, top + 1.5f * row};
    frame(second_row, false, show_options);
    frame(second_row, true, show_options);
    frame(second_row, false, show_options);
    EXPECT_TRUE(changed);
    EXPECT_EQ(value, 2);
}

}  // namespace
}  // namespace quorvane::ui
