/*
 * Supplies a Config whose values are hard to write and read back, and a temporary folder with a
 * config.json path inside it. Tests save and load through the fixture's path and use its read and
 * write to see or plant the raw bytes.
 */
#pragma once
// The records and the temporary config.json the configuration tests share.
#include <filesystem>
#include <string>

#include "fixtures/temp_dir.h"
#include "model/config.h"

namespace quorvane::testing {

namespace fs = std::filesystem;

// A record with every key away from its default.
inline Config full_config() {
    // github_users is left at its default: a load turns such names into accounts, so a record that
    // has them would not read back equal.
    Config c = default_config();
    c.tabs = {"/home/ana/src/app", "/home/ana/src/café"};
    c.active_tab = 1;
    c.bookmarks = {{"app", "/home/ana/src/app", ""}, {"Café \"com\" leite\\", "/home/ana/src/café", "Trabalho"}};
    c.folders = {"Trabalho", "tab\tand\nline/slash\x01"};
    c.accounts = {{ServiceKind::GitHubEnterprise, "https://git.example.com/", true, AuthKind::Token, "ana"},
                  {ServiceKind::Bitbucket, "https://bitbucket.org/", false, AuthKind::ApiToken, "ana@example.com"},
                  {ServiceKind::GitLabServer, "https://gl.example.com/sub/", false, AuthKind::Password, "ána"},
                  {ServiceKind::BitbucketServer, "https://bb.example.com/", true, AuthKind::Public, ""}};
    c.show_org_repos = false;
    c.show_branch_labels = false;
    c.show_tag_labels = false;
    c.projects_dir = "/home/ana/projetos";
    // The largest 32-bit value; tab_width below holds the largest 64-bit one.
    c.diff_context = 4294967295u;
    c.ignore_whitespace = true;
    c.show_whitespace = false;
    c.tab_width = 18446744073709551615u;
    c.fetch_automatically = false;
    c.fetch_minutes = 0;
    c.fetch_prune = true;
    c.fetch_tags = true;
    c.pull_commit = false;
    c.push_tags = true;
    c.allow_force_push = true;
    c.refresh_on_changes = false;
    c.show_bookmarks = true;
    c.sidebar_width = 333.3f;
    c.history_fraction = 0.1f;
    c.details_fraction = 1e-7f;
    return c;
}

struct ConfigFile {
    TempDir dir;
    // Built from dir, so dir must stay declared before it: members are initialised in order of
    // declaration.
    fs::path file = dir.path() / "config.json";

    void write(const std::string& text) const { dir.write("config.json", text); }
    std::string read(const std::string& name = "config.json") const { return dir.read(name); }
};

}  // namespace quorvane::testing
