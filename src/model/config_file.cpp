#include "model/config_file.h"

#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "model/config_json.h"
#include "platform/files.h"
#include "platform/known_folders.h"

namespace quorvane {

namespace fs = std::filesystem;

std::optional<fs::path> config_file_path() {
    if (auto folder = platform::environment_path("QUORVANE_CONFIG_DIR")) return *folder / "config.json";
    if (auto folder = platform::user_config_folder()) return *folder / "Quorvane" / "config.json";
    return std::nullopt;
}

Config load_config_file(const fs::path& file) {
    auto bytes = platform::read_file(file);
    if (!bytes) return default_config();
    auto config = parse_config(*bytes);
    if (!config) return default_config();
    migrate_legacy_github_users(*config);
    return std::move(config).value();
}

Config load_config() {
    auto file = config_file_path();
    return file ? load_config_file(*file) : default_config();
}

namespace {

// Before a save replaces a config.json that cannot be read, the old file is kept beside it
// under a name not yet taken, so that one typo in a hand-edited file costs no bookmark.
Result<void> keep_unreadable_file(const fs::path& file) {
    std::error_code ec;
    auto status = fs::status(file, ec);
    if (ec || !fs::is_regular_file(status)) return {};  // missing; a folder fails the rename anyway
    auto bytes = platform::read_file(file);
    if (bytes && (bytes->empty() || parse_config(*bytes))) return {};
    auto failed = [](const std::string& why) {
        return make_error("não foi possível guardar uma cópia do config.json ilegível: " + why);
    };
    for (int n = 0; n < 1000; ++n) {
        fs::path copy = file;
        copy += n == 0 ? std::string(".bak") : fmt::format(".bak.{}", n);
        if (fs::exists(fs::symlink_status(copy, ec))) continue;
        fs::create_hard_link(file, copy, ec);
        if (!ec) return {};
        if (ec == std::errc::file_exists) continue;
        // No hard links here: copy the bytes, when they can be read.
        if (!bytes) return failed(bytes.error());
        auto written = platform::write_file_synced(copy, *bytes, platform::WriteMode::CreateNew);
        if (!written) return failed(written.error());
        return {};
    }
    return failed(platform::os_error_text(std::make_error_code(std::errc::file_exists)));
}

}  // namespace

Result<void> save_config_file(const Config& config, const fs::path& file) {
    fs::path folder = file.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) return make_error(platform::os_error_text(ec));
    }
    auto text = format_config(config);
    if (!text) return make_error(text.error());
    fs::path temporary = file;
    temporary.replace_extension("tmp");
    if (auto written = platform::write_file_synced(temporary, *text); !written) return written;
    if (auto kept = keep_unreadable_file(file); !kept) return kept;
    std::error_code ec;
    fs::rename(temporary, file, ec);
    if (ec) return make_error(platform::os_error_text(ec));
    platform::sync_folder(folder);
    return {};
}

Result<void> save_config(const Config& config) {
    auto file = config_file_path();
    if (!file) return make_error("pasta de configuração não encontrada");
    return save_config_file(config, *file);
}

std::optional<fs::path> existing_file(fs::path path) {
    std::error_code ec;
    auto status = fs::status(path, ec);
    if (ec || !fs::exists(status) || fs::is_directory(status)) return std::nullopt;
    return path;
}

}  // namespace quorvane
