#include "platform/pickers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "fixtures/temp_dir.h"

namespace quorvane::platform {
namespace {

using quorvane::testing::TempDir;
namespace fs = std::filesystem;

// The search path is one folder holding only the chooser the test puts there.
class ChooserPath {
public:
    ChooserPath() : old_path_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        fs::create_directories(dir_ / "bin");
        setenv("PATH", (dir_ / "bin").c_str(), 1);
    }
    ~ChooserPath() { setenv("PATH", old_path_.c_str(), 1); }

    // A zenity that prints its answer (shell builtins only: nothing else is on the path).
    void add_zenity(const std::string& answer, int exit_code) const {
        dir_.write("bin/zenity", "#!/bin/sh\nprintf '%s\\n' '" + answer + "'\nexit " + std::to_string(exit_code) + "\n");
        ::chmod((dir_ / "bin/zenity").c_str(), 0755);
    }

    TempDir dir_;

private:
    std::string old_path_;
};

TEST(Pickers, WithoutZenityEveryChooserNamesIt) {
    ChooserPath path;
    const std::string message = "O programa zenity não está instalado; instale-o para escolher pastas e arquivos.";
    const Picked picks[] = {pick_folder("/tmp"), pick_open_file("Patch", {"patch", "diff"}),
                            pick_save_file("mudancas.patch")};
    for (const Picked& p : picks) {
        ASSERT_FALSE(p);
        EXPECT_EQ(p.error(), message);
    }
}

TEST(Pickers, AnswerAndCancel) {
    ChooserPath path;
    path.add_zenity("/tmp/pasta escolhida", 0);
    auto chosen = pick_folder("/tmp");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, std::optional<fs::path>("/tmp/pasta escolhida"));
    path.add_zenity("", 1);  // the person closed the chooser
    auto cancelled = pick_save_file("x.zip");
    ASSERT_TRUE(cancelled);
    EXPECT_FALSE(cancelled->has_value());
}

}  // namespace
}  // namespace quorvane::platform
