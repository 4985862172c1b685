/*
 * Checks the commit details panel: its texts, the height of its header area, the menu of a changed
 * file, and the two places where the mouse acts on it. The first tests call the helper functions
 * directly. The later ones draw the panel in simulated frames over a fixture repository, load the
 * details of a real commit, and read back the queued actions or the changed settings.
 */
#include "ui/views/commit_details.h"

#include <gtest/gtest.h>

#include "ui/views/view_frames.h"

namespace quorvane::ui {
namespace {

using testing::ViewFrames;

TEST(CommitDetails, Texts) {
    EXPECT_EQ(changed_files_title(0), "0 arquivos alterados");
    EXPECT_EQ(changed_files_title(1), "1 arquivo alterado");
    EXPECT_EQ(changed_files_title(12), "12 arquivos alterados");
    // The new path comes first in the record, but the text puts the old one first.
    EXPECT_EQ(changed_file_text({"new/name.txt", "old/name.txt", 'R'}), "old/name.txt → new/name.txt");
    EXPECT_EQ(changed_file_text({"a.txt", std::nullopt, 'M'}), "a.txt");

    // The header area: none in a 100-point panel, at most 230, at least 110 while there is room.
    struct Case {
        float panel, info;
    };
    // At 200 points there is no room for the minimum of 110, so 95 is right there; 300 falls
    // between the two limits.
    const Case cases[] = {{100, 0}, {58, 0}, {200, 95}, {300, 133.1f}, {2000, 230}};
    for (const Case& c : cases) EXPECT_NEAR(details_info_height(c.panel), c.info, 1e-3) << c.panel;
}

TEST(CommitDetails, FileMenuEntries) {
    // The labels fix the order, and the checks below fetch the actions by the same positions. A
    // wrong action type makes std::get throw, which fails the test.
    const auto entries = changed_file_menu_entries("/repo", "dir/a b.txt", "abc123");
    std::vector<std::string> labels;
    for (const auto& e : entries) labels.push_back(e.first);
    EXPECT_EQ(labels, (std::vector<std::string>{"Abrir arquivo", "Mostrar na pasta", "Copiar caminho",
                                                "Histórico do arquivo", "Quem alterou cada linha",
                                                "Restaurar o arquivo como estava neste commit"}));
    // Opening and revealing need the path joined to the repository; copying, history and blame
    // keep the name relative to it.
    const std::filesystem::path joined = std::filesystem::path("/repo") / "dir/a b.txt";
    EXPECT_EQ(std::get<Action::OpenPath>(entries[0].second.value).path, joined);
    EXPECT_EQ(std::get<Action::RevealPath>(entries[1].second.value).path, joined);
    EXPECT_EQ(std::get<Action::CopyText>(entries[2].second.value).text, "dir/a b.txt");
    EXPECT_EQ(std::get<Action::ShowFileHistory>(entries[3].second.value).file, "dir/a b.txt");
    const auto& blame = std::get<Action::ShowBlame>(entries[4].second.value);
    EXPECT_EQ(blame.file, "dir/a b.txt");
    EXPECT_EQ(blame.commit, std::optional<std::string>("abc123"));
    // Restoring overwrites a file, so the entry opens a question that carries the git command as
    // its pending action.
    const auto& confirm = std::get<Dialog::Confirm>(std::get<Action::OpenDialog>(entries[5].second.value).dialog->kind);
    EXPECT_EQ(confirm.title, "Restaurar arquivo");
    EXPECT_EQ(confirm.button, "Restaurar");
    EXPECT_EQ(confirm.message, "\"dir/a b.txt\" na sua cópia de trabalho será substituído pela versão deste commit.");
    const auto& run = std::get<Action::RunGitInActiveTab>(confirm.pending->value);
    EXPECT_EQ(run.title, "Restaurar arquivo");
    // The "--" makes git read what follows as a path, and the blank in the name needs no quoting
    // in a list of arguments.
    EXPECT_EQ(run.args, (std::vector<std::string>{"checkout", "abc123", "--", "dir/a b.txt"}));
}

class DetailsFrames : public ViewFrames {
protected:
    // Empty until a test loads a commit; the panel then asks for a selection instead.
    std::optional<CommitDetailsState> details;
    std::function<void()> body() {
        return [this] { show_commit_details(rect, "history", repo.path(), details, config, actions); };
    }
};

TEST_F(DetailsFrames, HeaderOfAMergeAndItsParentLinks) {
    EXPECT_TRUE(has(texts(body()), "Selecione um commit"));

    const std::string base = repo.commit("base");
    repo.checkout_new("topic");
    const std::string side = repo.commit("side");
    repo.checkout("main");
    // Both branches now have a commit of their own, so the merge gets two parents: the tip of main
    // first, as main is checked out, then the tip of topic.
    const std::string main_tip = repo.commit("main tip");
    const std::string merge = repo.merge("topic", "merge topic");
    auto loaded = load_commit_details(repo.path(), merge, config);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    details = std::move(loaded.value());
    EXPECT_TRUE(has(texts(body()), "Commit"));

    // The parent links sit in the second header row, after the label column; clicking along it
    // finds both, first parent first.
    std::vector<std::string> clicked;
    // This is 57.5, half of a 17-point row below the row's top at 49.
    const float y = 29 + 3 + 17 + 8.5f;
    for (float x = 60; x < 500; x += 6) {
        actions.clear();
        frames.click({x, y}, body());
        // Several clicks land on the same link, so an id is noted only when it differs from the
        // last one.
        for (const auto* select : appended<Action::SelectCommit>())
            if (clicked.empty() || clicked.back() != select->id) clicked.push_back(select->id);
    }
    EXPECT_EQ(clicked, (std::vector<std::string>{main_tip, side}));
    (void)base;
}

TEST_F(DetailsFrames, SplitBarStopsAtItsLimits) {
    repo.commit("one", {{"a.txt", "a\n"}});
    details = load_commit_details(repo.path(), repo.head(), config).value();
    // A drag takes four frames: hover, press, move with the button down, release.
    frames.frame({602, 400}, false, body());
    frames.frame({602, 400}, true, body());
    frames.frame({5000, 400}, true, body());
    frames.frame({5000, 400}, false, body());
    EXPECT_FLOAT_EQ(config.details_fraction, 0.8f);
    // The first drag left the bar at its upper limit, so the second has to grab it at 962.
    frames.frame({962, 400}, false, body());
    frames.frame({962, 400}, true, body());
    frames.frame({-50, 400}, true, body());
    frames.frame({-50, 400}, false, body());
    EXPECT_FLOAT_EQ(config.details_fraction, 0.2f);
}

}  // namespace
}  // namespace quorvane::ui
