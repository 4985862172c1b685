// Runs the program itself in screenshot mode on a real repository.
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <thread>

#include "fixtures/git_repo.h"
#include "fixtures/temp_dir.h"
#include "fixtures/window_driver.h"
#include "platform/process.h"

namespace quorvane {
namespace {

using testing::GitRepo;
using testing::TempDir;

// Runs the built program as a child process on fixture repositories and judges it by what it
// leaves behind: exit code, error text and the PNG it wrote. fill_repository supplies the history,
// run_program starts the program with a given configuration folder, and read_png turns a picture
// into RGB bytes for pixel checks. Tests with many pictures start their runs through std::async
// and collect them in order; where pictures are compared with a plain one, the plain one comes
// first. One test also compares a picture with a live window. The pixel positions are fixed
// numbers, so a change of layout or window size moves what they hit.
struct Run {
    int exit_code = -1;
    std::string err;
};

// A program that could not be run comes back as exit code -1 with the reason in err, so callers
// check the exit code and print err in both cases. LIBGL_ALWAYS_SOFTWARE makes Mesa render on the
// processor, without need of a graphics card.
Run run_program(const std::vector<std::string>& args, const std::filesystem::path& config_dir) {
    platform::ProcessSpec spec;
    spec.program = QUORVANE_PROGRAM;
    spec.arguments = args;
    spec.environment_set = {{"QUORVANE_CONFIG_DIR", config_dir.string()}, {"LIBGL_ALWAYS_SOFTWARE", "1"}};
    auto output = platform::run_process(spec);
    if (!output) return {-1, output.error()};
    return {output->exit_code, output->stderr_bytes};
}

// Binary mode keeps line ends as they are on disk, so a comparison is byte for byte. A file that
// can't be opened gives an empty string, not an error.
std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A repository with merges, branches, tags, a stash, and changed and untracked files.
void fill_repository(GitRepo& repo) {
    repo.commit("Primeiro commit", {{"README.md", "# Projeto\n"}, {"file.txt", "um\n"}});
    repo.checkout_new("feature/login");
    repo.commit("Tela de login");
    repo.commit("Validação do formulário");
    repo.checkout("main");
    // main gets a commit of its own after feature/login left it, so the merge below joins two
    // lines of history and can't be a fast-forward.
    repo.commit("Ajuste no README", {{"README.md", "# Projeto\n\nDescrição.\n"}});
    repo.merge("feature/login", "Merge branch 'feature/login'");
    repo.tag("v1.0");
    repo.checkout_new("hotfix");
    repo.commit("Correção urgente");
    repo.checkout("main");
    repo.merge("hotfix");
    repo.annotated_tag("v1.1", "Versão 1.1");
    repo.stash("Trabalho guardado");
    // Written after the stash and not committed, so the working tree ends with a changed tracked
    // file and an untracked one.
    repo.write("file.txt", "um\ndois\n");
    repo.write("novo.txt", "não rastreado\n");
}

TEST(EndToEnd, ScreenshotOfTheHistoryView) {
    GitRepo repo;
    fill_repository(repo);
    TempDir config_dir;
    // Kept in a variable because the end of the test compares the file with it byte for byte.
    const std::string config_text = "{\n  \"show_bookmarks\": true\n}\n";
    config_dir.write("config.json", config_text);
    TempDir out;
    const auto png_path = out.path() / "out.png";

    const auto run = run_program({"--screenshot", png_path.string(), "--view", "history", repo.path().string()},
                                 config_dir.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;

    png_image image{};
    // libpng refuses the image structure unless its version is set before the first call.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, png_path.c_str()));
    // Must be read before the format is overwritten below: at this point it still describes the
    // file, afterwards it is the layout asked of libpng.
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, 0u);
    EXPECT_EQ(image.width, 1366u);
    EXPECT_EQ(image.height, 740u);
    // Set before the buffer is sized, since PNG_IMAGE_SIZE depends on the format: RGB at 1366 x
    // 740 takes 1366 * 740 * 3 = 3,032,520 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    std::set<std::uint32_t> colours;
    // Packs each pixel as 0xRRGGBB and stops at the third distinct colour, so an ordinary picture
    // is not scanned to its end.
    for (std::size_t i = 0; i + 2 < pixels.size() && colours.size() < 3; i += 3)
        colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
    EXPECT_GE(colours.size(), 2u) << "the image is one flat colour";

    // Screenshot mode saves nothing.
    EXPECT_EQ(read_bytes(config_dir.path() / "config.json"), config_text);
    // Exactly one entry means config.json is still alone: the run added no file beside it.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(config_dir.path())) ++entries;
    EXPECT_EQ(entries, 1u);
}

// Rows from top to bottom without padding, three bytes a pixel, so pixel (x, y) starts at (y *
// width + x) * 3.
struct Image {
    unsigned width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

// Gives nullopt both when the header can't be read and when the pixels can't be decoded. Whatever
// format the file has, the result is converted to RGB, which the index arithmetic of the tests
// relies on.
std::optional<Image> read_png(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    Image out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return std::nullopt;
    return out;
}

TEST(EndToEnd, EveryDialogNameOpensItsDialogOverTheRepository) {
    GitRepo repo;
    fill_repository(repo);
    repo.add_bare_remote("origin");
    repo.push("origin", "main");
    TempDir out;
    const std::vector<std::string> names = {"tag",   "pull",  "push",  "branch", "worktree", "flow",
                                            "settings", "discard", "options", "reset", "fetch", "merge",
                                            "stash", "about", "account", "accounts"};
    // The future and the unique_ptr make a Shot movable but not copyable, which is enough for the
    // vector. A folder per shot keeps programs running side by side from sharing a configuration.
    struct Shot {
        std::string name;  // empty: without a dialog
        std::future<quorvane::Run> run;
        std::unique_ptr<TempDir> config_dir = std::make_unique<TempDir>();
    };
    std::vector<Shot> shots;
    // The picture without a dialog must stay first: the loop below stores it as the one the others
    // are compared with.
    shots.push_back({"", {}});
    for (const std::string& name : names) shots.push_back({name, {}});
    // A few programs at a time: each must draw its frames within its own time limit, also on a
    // machine busy with other tests.
    constexpr std::size_t kAtOnce = 6;
    // std::async copies the arguments and the path, so args may go out of scope while the program
    // still runs. The result arrives in the shot's own future.
    const auto launch = [&](Shot& shot) {
        std::vector<std::string> args = {"--screenshot", (out / ("shot-" + shot.name + ".png")).string()};
        if (!shot.name.empty()) args.insert(args.end(), {"--dialog", shot.name});
        args.push_back(repo.path().string());
        shot.run = std::async(std::launch::async, run_program, args, shot.config_dir->path());
    };
    // Starts shots 0 to 5. The collecting loop starts one more for each it finishes, so shot 6
    // follows shot 0 and, of the 17 shots, the last (16) follows shot 10. Every future is
    // therefore valid by the time its get() is reached, and at most six programs run at once.
    for (std::size_t i = 0; i < shots.size() && i < kAtOnce; ++i) launch(shots[i]);
    std::optional<Image> plain;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        Shot& shot = shots[i];
        const quorvane::Run run = shot.run.get();
        if (i + kAtOnce < shots.size()) launch(shots[i + kAtOnce]);
        ASSERT_EQ(run.exit_code, 0) << shot.name << ": " << run.err;
        auto image = read_png(out / ("shot-" + shot.name + ".png"));
        ASSERT_TRUE(image) << shot.name;
        EXPECT_EQ(image->width, 1366u);
        std::set<std::uint32_t> colours;
        // The set stops growing at two colours, which is why the check below can ask for exactly
        // 2.
        for (std::size_t i = 0; i + 2 < image->rgb.size() && colours.size() < 2; i += 3)
            colours.insert(image->rgb[i] << 16 | image->rgb[i + 1] << 8 | image->rgb[i + 2]);
        EXPECT_EQ(colours.size(), 2u) << shot.name << ": the image is one flat colour";
        if (shot.name.empty()) {
            plain = std::move(image);
            continue;
        }
        ASSERT_TRUE(plain);
        std::size_t differing = 0;
        // Counts bytes, not pixels: one pixel may add up to three. Both sizes bound the loop, so
        // pictures of different sizes are not read past their end.
        for (std::size_t i = 0; i < image->rgb.size() && i < plain->rgb.size(); ++i) differing += image->rgb[i] != plain->rgb[i];
        // The backdrop darkens the whole window behind the dialog.
        EXPECT_GT(differing, image->rgb.size() / 2) << shot.name;
    }
}

// The picture of a dialog shows it over the backdrop as the running window draws it, also when
// the repository's load ends after the frames the picture waits for (git's log is slowed down
// here): the same colour behind the dialog, in the screenshot and on the live screen.
TEST(EndToEnd, AScreenshotOfADialogHasTheSettledBackdrop) {
    GitRepo repo;
    fill_repository(repo);
    TempDir out, config_dir, bin;
    // An absolute path, because the script below is itself named git and comes first in PATH; a
    // bare name would make it call itself.
    const std::string real_git = "/usr/bin/git";
    // Sleeps once, for 4 seconds, if any argument is exactly "log", then hands all arguments to
    // the real git. Other git commands are not delayed.
    bin.write("git", "#!/bin/sh\nfor a in \"$@\"; do [ \"$a\" = log ] && sleep 4 && break; done\nexec " + real_git +
                         " \"$@\"\n");
    std::filesystem::permissions(bin / "git", std::filesystem::perms::owner_all);
    const auto png = out / "branch.png";
    // Built by hand instead of through run_program, which has no way to change PATH.
    platform::ProcessSpec spec;
    spec.program = QUORVANE_PROGRAM;
    spec.arguments = {"--screenshot", png.string(), "--dialog", "branch", repo.path().string()};
    spec.environment_set = {{"QUORVANE_CONFIG_DIR", config_dir.path().string()},
                            {"LIBGL_ALWAYS_SOFTWARE", "1"},
                            {"PATH", bin.path().string() + ":" + std::getenv("PATH")}};
    auto output = platform::run_process(spec);
    ASSERT_TRUE(output) << output.error();
    ASSERT_EQ(output->exit_code, 0) << output->stderr_bytes;
    const auto shot = read_png(png);
    ASSERT_TRUE(shot);

    // Started without the changed PATH, so the live window uses the ordinary git and shows the
    // settled state to compare with.
    auto started = testing::WindowDriver::start({"--dialog", "branch", repo.path().string()});
    if (!started.skip.empty()) GTEST_SKIP() << started.skip;
    ASSERT_TRUE(started.driver) << started.error;
    auto& window = *started.driver;
    ASSERT_TRUE(window.wait_for([](const testing::Probe& p) { return p.modals() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // past the start-up splash
    window.settled();
    const auto live = window.capture();
    ASSERT_GT(live.width, 0);
    // Points of the history list, the details and the dialog's own face.
    for (const auto& [x, y] : {std::pair{1000, 300}, std::pair{300, 700}, std::pair{1300, 150}, std::pair{480, 455}}) {
        // With a width of 1366, point (1000, 300) is at (300 * 1366 + 1000) * 3 = 1,232,400.
        const std::size_t at = (static_cast<std::size_t>(y) * shot->width + x) * 3;
        const std::uint32_t pictured = shot->rgb[at] << 16 | shot->rgb[at + 1] << 8 | shot->rgb[at + 2];
        EXPECT_EQ(pictured, live.at(x, y)) << x << "," << y;
    }
}

// "--dialog menu-<title>" clicks that title: its menu is open in the image.
TEST(EndToEnd, EveryMenuTitleOpensItsMenu) {
    GitRepo repo;
    fill_repository(repo);
    TempDir out;
    // The empty title comes first, so its picture becomes the plain one.
    const std::vector<std::string> titles = {"", "Arquivo", "Editar", "Visualizar", "Repositório",
                                             "Ações", "Ferramentas", "Ajuda"};
    struct Shot {
        std::string title;  // empty: no menu clicked
        std::future<quorvane::Run> run;
        std::unique_ptr<TempDir> config_dir = std::make_unique<TempDir>();
    };
    std::vector<Shot> shots;
    for (const std::string& title : titles) shots.push_back({title, {}});
    for (std::size_t i = 0; i < shots.size(); ++i) {
        // Files are named by index, which keeps the empty title and the accented ones out of the
        // path.
        std::vector<std::string> args = {"--screenshot", (out / ("menu-" + std::to_string(i) + ".png")).string()};
        if (!shots[i].title.empty()) args.insert(args.end(), {"--dialog", "menu-" + shots[i].title});
        args.push_back(repo.path().string());
        shots[i].run = std::async(std::launch::async, run_program, args, shots[i].config_dir->path());
    }
    std::optional<Image> plain;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const quorvane::Run run = shots[i].run.get();
        ASSERT_EQ(run.exit_code, 0) << shots[i].title << ": " << run.err;
        auto image = read_png(out / ("menu-" + std::to_string(i) + ".png"));
        ASSERT_TRUE(image) << shots[i].title;
        std::set<std::uint32_t> colours;
        for (std::size_t j = 0; j + 2 < image->rgb.size() && colours.size() < 2; j += 3)
            colours.insert(image->rgb[j] << 16 | image->rgb[j + 1] << 8 | image->rgb[j + 2]);
        EXPECT_EQ(colours.size(), 2u) << shots[i].title << ": the image is one flat colour";
        if (!plain) {
            plain = std::move(image);
            continue;
        }
        // The open menu, at least about 250 x 80 points, covers what the plain image shows there.
        std::size_t differing = 0;
        for (std::size_t j = 0; j < image->rgb.size() && j < plain->rgb.size(); ++j) differing += image->rgb[j] != plain->rgb[j];
        // The count is of differing bytes, up to three a pixel, against a limit of 20,000.
        EXPECT_GT(differing, 250u * 80u) << shots[i].title;
    }
}

// Each section name opens a new-tab page over the repository with that section selected: its
// header item, and only that one, has the dark blue underline along the header's bottom.
TEST(EndToEnd, EveryNewTabSectionNameShowsItsPage) {
    GitRepo repo;
    fill_repository(repo);
    TempDir out;
    struct Shot {
        std::string name;
        // Also tells the sections apart in the check below, so no two may share a value.
        int centre;  // of the section's header item
        std::future<quorvane::Run> run;
        std::unique_ptr<TempDir> config_dir = std::make_unique<TempDir>();
    };
    std::vector<Shot> shots;
    for (const auto& [name, centre] : std::vector<std::pair<std::string, int>>{
             {"tab-local", 30}, {"tab-remote", 100}, {"tab-clone", 240}, {"tab-add", 310}, {"tab-create", 380}})
        shots.push_back({name, centre, {}});
    for (auto& shot : shots) {
        const std::vector<std::string> args = {"--screenshot", (out / (shot.name + ".png")).string(), "--dialog",
                                               shot.name, repo.path().string()};
        shot.run = std::async(std::launch::async, run_program, args, shot.config_dir->path());
    }
    // Below the title bar (29) and the tab strip (24), the header is 61 high: its underline
    // covers the rows 112 and 113.
    const auto pixel = [](const Image& image, int x, int y) {
        // Widened before multiplying, so the offset is computed in std::size_t and not in int.
        const std::size_t i = (static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 3;
        return static_cast<std::uint32_t>(image.rgb[i] << 16 | image.rgb[i + 1] << 8 | image.rgb[i + 2]);
    };
    for (auto& shot : shots) {
        const quorvane::Run run = shot.run.get();
        ASSERT_EQ(run.exit_code, 0) << shot.name << ": " << run.err;
        auto image = read_png(out / (shot.name + ".png"));
        ASSERT_TRUE(image) << shot.name;
        for (const Shot& other : shots) {
            const bool selected = other.centre == shot.centre;
            // Compares two booleans, so a missing underline on the selected section fails as much
            // as an extra one on another.
            EXPECT_EQ(pixel(*image, other.centre, 112) == 0x0747a6u, selected) << shot.name << " at " << other.centre;
        }
        // x 170 lies between the centres of tab-remote (100) and tab-clone (240), and y 80 is
        // within the header, above the underline.
        EXPECT_EQ(pixel(*image, 170, 80), 0xd7d7d7u) << shot.name << ": the separator after Remoto";
    }
}

TEST(EndToEnd, CommandLineAndWriteErrors) {
    GitRepo repo;
    repo.commit("one");
    TempDir config_dir;
    TempDir out;

    // View names are case-sensitive: "History" is refused with exit code 2, and no picture is
    // written.
    const auto bad_view =
        run_program({"--screenshot", (out.path() / "a.png").string(), "--view", "History", repo.path().string()},
                    config_dir.path());
    EXPECT_EQ(bad_view.exit_code, 2);
    EXPECT_EQ(bad_view.err, "--view aceita status, history ou search\n");
    EXPECT_FALSE(std::filesystem::exists(out.path() / "a.png"));

    const auto unwritable = run_program(
        {"--screenshot", (out.path() / "no-such-folder" / "a.png").string(), repo.path().string()}, config_dir.path());
    EXPECT_EQ(unwritable.exit_code, 1);
    // rfind with position 0 matches only at the start, so this tests the prefix and leaves the
    // text after it open.
    EXPECT_EQ(unwritable.err.rfind("Não foi possível salvar a imagem: ", 0), 0u) << unwritable.err;
    // Both failed runs shared this folder, so one check covers them: neither left a file there.
    EXPECT_TRUE(std::filesystem::is_empty(config_dir.path()));
}

}  // namespace
}  // namespace quorvane
