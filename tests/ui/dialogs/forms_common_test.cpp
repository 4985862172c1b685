#include <gtest/gtest.h>

#include <imgui.h>

#include <cstdio>
#include <sstream>

#include "fixtures/status_entry.h"
#include "fixtures/temp_dir.h"
#include "fixtures/frame_driver.h"
#include "ui/dialogs/forms.h"
#include "ui/kit/probe.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"

namespace quorvane::ui {
namespace {

// The label cells of a form are at least 150 wide and widen to its widest label, so that no label
// is cut; the fields of every row start at the same x.
TEST(FormsCommon, LabelColumnTakesTheWidestLabel) {
    struct Case {
        const char* window;
        std::vector<std::string> labels;
        bool wider;
    };
    const Case cases[] = {{"short-labels", {"Nome:", "Pasta:"}, false},
                          {"long-label", {"Nome:", "Endereço (URL ou caminho) de um repositório remoto:"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        quorvane::testing::FrameDriver frames;
        std::vector<float> field_x;
        float column = 0;
        const auto body = [&] {
            ImGui::BeginChild(c.window, {800, 400});
            field_x.clear();
            for (const auto& label : c.labels) {
                begin_form_row(label);
                field_x.push_back(ImGui::GetCursorScreenPos().x);
                ImGui::Dummy({10, 10});
                end_form_row();
            }
            column = form_label_column();
            ImGui::EndChild();
        };
        for (int i = 0; i < 3; ++i) frames.frame(body);
        if (c.wider)
            EXPECT_GE(column, text_width(c.labels.back(), text_style_font(TextStyle::Body)));
        else
            EXPECT_EQ(column, kFormLabelWidth);
        for (float x : field_x) EXPECT_EQ(x, field_x.front());
    }
}

TEST(FormsCommon, ShortCommitId) {
    const std::string full = "0123456789abcdefABCDEF0123456789abcdef01";
    ASSERT_EQ(full.size(), 40u);
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {full, "0123456"},
        {full.substr(0, 39), full.substr(0, 39)},         // 39 digits
        {full.substr(0, 39) + "g", full.substr(0, 39) + "g"},  // one non-hexadecimal character
        {full + "0", full + "0"},
        {"main", "main"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(make_short_commit_id(c.text), c.expected) << c.text;
}

TEST(FormsCommon, GitFlowPrefixMatchesInOrderAndNeverWhenEmpty) {
    Dialog::GitFlow flow;
    flow.feature_prefix = "feature/";
    flow.release_prefix = "release/";
    flow.hotfix_prefix = "f";  // also a prefix of "feature/…": feature comes first
    EXPECT_EQ(match_git_flow_prefix(flow, "feature/login"), GitFlowKind::Feature);
    EXPECT_EQ(match_git_flow_prefix(flow, "release/1.0"), GitFlowKind::Release);
    EXPECT_EQ(match_git_flow_prefix(flow, "fix"), GitFlowKind::Hotfix);
    EXPECT_EQ(match_git_flow_prefix(flow, "main"), std::nullopt);
    flow.feature_prefix = flow.release_prefix = flow.hotfix_prefix = "";
    for (const char* branch : {"feature/x", "", "main"}) EXPECT_EQ(match_git_flow_prefix(flow, branch), std::nullopt);
}

TEST(FormsCommon, InvalidPushTargetOnlyCountsSentItems) {
    using enum UpstreamTracking;
    struct Case {
        std::vector<PushBranchItem> items;
        bool invalid;
    };
    const Case cases[] = {
        {{{"main", "", true, false, Leave}}, false},
        {{{"main", "a..b", true, false, Set}}, true},     // the typed target counts
        {{{"main", "a..b", false, false, Set}}, false},   // not sent
        {{{"bad..name", "", true, false, Leave}}, true},  // an empty target means the branch's name
        {{{"main", "ok", true, false, Set}, {"x", "-x", true, false, Set}}, true},
        {{}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(has_invalid_push_target(c.items), c.invalid);
}

TEST(FormsCommon, Conflicts) {
    using quorvane::testing::entry;
    struct Case {
        char32_t x, y;
        bool conflicted;
    };
    const Case cases[] = {{U'U', U'U', true}, {U'A', U'U', true}, {U'U', U'D', true}, {U'A', U'A', true},
                          {U'D', U'D', true}, {U'A', U'D', false}, {U'M', U' ', false}, {U'?', U'?', false}};
    for (const auto& c : cases) EXPECT_EQ(is_conflicted(entry("f", c.x, c.y)), c.conflicted) << char(c.x) << char(c.y);

    const std::vector<DiscardEntry> plain = {{entry("a", U'M', U' '), false}};
    EXPECT_FALSE(has_conflicted_entry(plain));
    EXPECT_TRUE(all_conflicts_chosen(plain));
    std::vector<DiscardEntry> mixed = {{entry("a", U'M', U' '), false}, {entry("b", U'U', U'U'), false}};
    EXPECT_TRUE(has_conflicted_entry(mixed));
    EXPECT_FALSE(all_conflicts_chosen(mixed));
    mixed[1].chosen = true;
    EXPECT_TRUE(all_conflicts_chosen(mixed));
}

TEST(FormsCommon, RememberedChoices) {
    using enum RememberedChoice;
    struct Case {
        const char* what;
        Dialog dialog;
        bool copied;
        bool prune, tags, push_tags, pull_commit;  // the configuration afterwards
    };
    // The configuration starts with prune, tags and push_tags off and pull_commit on.
    const Case cases[] = {
        {"fetch with both chosen", Dialog::Fetch{"origin", true, On, Off}, true, true, false, false, true},
        {"fetch with only prune chosen", Dialog::Fetch{"origin", true, On, Unset}, false, false, false, false, true},
        {"fetch with only tags chosen", Dialog::Fetch{"origin", true, Unset, On}, false, false, false, false, true},
        {"push", Dialog::Push{"origin", "origin", {}, false, On}, true, false, false, true, true},
        {"push unchosen", Dialog::Push{"origin", "origin", {}, false, Unset}, false, false, false, false, true},
        {"pull, same value", Dialog::Pull{"o", "m", "m", false, false, false, On}, true, false, false, false, true},
        {"pull off", Dialog::Pull{"o", "m", "m", false, false, false, Off}, true, false, false, false, false},
        {"other kinds", Dialog::About{}, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        Config config;
        config.fetch_prune = config.fetch_tags = config.push_tags = false;
        config.pull_commit = true;
        EXPECT_EQ(remember_dialog_options(c.dialog, config), c.copied) << c.what;
        EXPECT_EQ(config.fetch_prune, c.prune) << c.what;
        EXPECT_EQ(config.fetch_tags, c.tags) << c.what;
        EXPECT_EQ(config.push_tags, c.push_tags) << c.what;
        EXPECT_EQ(config.pull_commit, c.pull_commit) << c.what;
    }
}

TEST(FormsCommon, CommonEndingOfAForm) {
    const Dialog pull = Dialog::Pull{"origin", "main", "main", false, false, false, RememberedChoice::On};
    const Dialog merge = Dialog::Merge{"topic", true, false, false};
    RepoTab tab = new_repo_tab("/r");
    struct Case {
        const Dialog* dialog;
        FormAnswer answer;
        bool keep;
        std::vector<std::size_t> kinds;  // the variant indices appended
    };
    const std::size_t save = Action{Action::SaveConfig{}}.value.index();
    const std::size_t run = Action{Action::RunGit{}}.value.index();
    const Case cases[] = {
        {&pull, FormAnswer::None, true, {}},
        {&pull, FormAnswer::Cancel, false, {}},
        {&pull, FormAnswer::Ok, false, {save, run}},  // the remembered choice is saved first
        {&merge, FormAnswer::Ok, false, {run}},
    };
    for (const auto& c : cases) {
        Config config;
        std::vector<Action> actions;
        FormContext ctx{*c.dialog, &tab, config, actions, {}, "main"};
        std::vector<Action> prepared;
        prepared.push_back(make_dialog_run_git(tab, "Puxando", {{"fetch", "origin"}, {"pull", "origin", "main"}}));
        EXPECT_EQ(finish_form(ctx, c.answer, std::move(prepared)), c.keep);
        std::vector<std::size_t> kinds;
        for (const auto& a : actions) kinds.push_back(a.value.index());
        EXPECT_EQ(kinds, c.kinds) << static_cast<int>(c.answer);
    }
    const auto action = make_dialog_run_git(tab, "Puxando", {{"fetch"}, {"pull"}});
    const auto& request = std::get<Action::RunGit>(action.value).request;
    EXPECT_EQ(request.title, "Puxando");
    EXPECT_EQ(request.repo_path, tab.path);
    EXPECT_EQ(request.commands, (std::vector<std::vector<std::string>>{{"fetch"}, {"pull"}}));
}

// The centre of a probed item of the last frame.
std::optional<ImVec2> probed_centre(std::string_view name) {
    std::istringstream report(probe_report());
    std::string line;
    while (std::getline(report, line)) {
        float x0, y0, x1, y1;
        char found[128] = {};
        if (std::sscanf(line.c_str(), "item %f %f %f %f %127[^\n]", &x0, &y0, &x1, &y1, found) == 5 && name == found)
            return ImVec2{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
    }
    return std::nullopt;
}

// A form's ending asks for OK's action only in the frame OK is chosen, by a click or by Enter, and
// never while OK is disabled; a remembered choice is saved before it; Cancel asks for nothing.
TEST(FormsCommon, EndFormPreparesTheActionOnlyWhenOkIsChosen) {
    enum class Input { None, Enter, ClickOk, ClickCancel };
    struct Case {
        const char* what;
        bool enabled;
        Input input;
        int prepared;
        bool keep;
        bool actions;  // SaveConfig and then the job
    };
    const Case cases[] = {
        {"frames without an answer", true, Input::None, 0, true, false},
        {"Enter on an enabled OK", true, Input::Enter, 1, false, true},
        {"click on an enabled OK", true, Input::ClickOk, 1, false, true},
        {"Cancel", true, Input::ClickCancel, 0, false, false},
        {"Enter on a disabled OK", false, Input::Enter, 0, true, false},
        {"click on a disabled OK", false, Input::ClickOk, 0, true, false},
    };
    const Dialog pull = Dialog::Pull{"origin", "main", "main", false, false, false, RememberedChoice::On};
    RepoTab tab = new_repo_tab("/r");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        quorvane::testing::FrameDriver frames(800, 300);
        set_probing(true);
        Config config;
        std::vector<Action> actions;
        FormContext ctx{pull, &tab, config, actions, {}, "main"};
        int prepared = 0;
        bool keep = true;
        const auto body = [&] {
            begin_probe_frame();
            if (keep)
                keep = end_form(ctx, {"Puxar", c.enabled}, [&] {
                    ++prepared;
                    return make_dialog_run_git(tab, "Puxando", {{"pull"}});
                });
        };
        frames.frame(body);
        const auto ok = probed_centre("dialog-ok/Puxar");
        const auto cancel = probed_centre("dialog-cancel/Cancelar");
        ASSERT_TRUE(ok && cancel);
        switch (c.input) {
            case Input::None: frames.pause(body); break;
            case Input::Enter: frames.press_key(ImGuiKey_Enter, body); break;
            case Input::ClickOk: frames.click(*ok, body); break;
            case Input::ClickCancel: frames.click(*cancel, body); break;
        }
        set_probing(false);
        EXPECT_EQ(prepared, c.prepared);
        EXPECT_EQ(keep, c.keep);
        std::vector<std::size_t> kinds;
        for (const auto& a : actions) kinds.push_back(a.value.index());
        const std::vector<std::size_t> expected =
            c.actions ? std::vector<std::size_t>{Action{Action::SaveConfig{}}.value.index(),
                                                 Action{Action::RunGit{}}.value.index()}
                      : std::vector<std::size_t>{};
        EXPECT_EQ(kinds, expected);
    }
}

TEST(FormsCommon, TextViewerRows) {
    struct Case {
        std::string text;
        std::vector<std::string_view> rows;
    };
    const Case cases[] = {
        {"one line", {"one line"}},
        {"a\nb\n", {"a", "b", ""}},
        {"", {""}},
        {"crlf\r\nnext", {"crlf\r", "next"}},
        {"\n\n", {"", "", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(text_viewer_rows(c.text), c.rows) << c.text;
}

TEST(FormsCommon, PublicKeysByTheirExactExtension) {
    quorvane::testing::TempDir home;
    for (const char* name : {"id_rsa.pub", "id_ed25519", "id_ed25519.pub", "Work.PUB", ".pub", "a.pub.bak", "known_hosts"})
        home.write(std::string(".ssh/") + name, "key\n");
    std::filesystem::create_directories(home / ".ssh/folder.pub");  // not told apart from files
    const auto keys = list_public_key_files(home / ".ssh");
    std::vector<std::string> names;
    for (const auto& key : keys) names.push_back(key.filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"folder.pub", "id_ed25519.pub", "id_rsa.pub"}));
    EXPECT_TRUE(list_public_key_files(home / "missing").empty());
}

}  // namespace
}  // namespace quorvane::ui
