#pragma once
// git credential helpers for tests: git's global configuration points at a file of the test that
// names the helper, so the user's own store is never touched.
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/git_repo.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"

namespace quorvane::testing {

// git's global configuration pointed at a file of the test, with the given credential helper
// (none when empty).
class CredentialConfig {
public:
    explicit CredentialConfig(const std::string& helper)
        : prepared_(prepare()), global_("GIT_CONFIG_GLOBAL", (dir_ / "gitconfig").c_str()) {
        dir_.write("gitconfig", helper.empty() ? "" : "[credential]\n\thelper = " + helper + "\n");
    }
    const TempDir& dir() const { return dir_; }

private:
    static bool prepare() {
        quorvane::testing::isolate_git_environment();
        return true;
    }
    TempDir dir_;
    bool prepared_;
    ScopedEnv global_;
};

// A helper script that records every call and answers "get" from the file "answer".
class ScriptedHelper {
public:
    ScriptedHelper() : config_((dir_ / "helper.sh").string()) {
        const TempDir& d = dir_;
        d.write("helper.sh",
                "#!/bin/sh\n"
                "dir='" + d.path().string() + "'\n"
                "printf '%s\\n' \"$1\" >> \"$dir/log\"\n"
                "cat > \"$dir/input.$1\"\n"
                "printf 'GCM_INTERACTIVE=%s\\nGIT_ASKPASS=%s%s\\nSSH_ASKPASS=%s%s\\nFOLDER=%s\\n' "
                "\"$GCM_INTERACTIVE\" \"${GIT_ASKPASS+set:}\" \"$GIT_ASKPASS\" \"${SSH_ASKPASS+set:}\" "
                "\"$SSH_ASKPASS\" \"$(pwd -P)\" > \"$dir/env\"\n"
                "if [ \"$1\" = get ] && [ -e \"$dir/answer\" ]; then cat \"$dir/answer\"; fi\n");
        std::filesystem::permissions(d / "helper.sh", std::filesystem::perms::owner_all);
    }
    void answer(const std::string& text) const { dir_.write("answer", text); }
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        if (!std::filesystem::exists(dir_ / "log")) return out;
        std::string log = dir_.read("log");
        for (std::size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1)
            out.push_back(log.substr(start, end - start));
        return out;
    }
    std::string read(const std::string& name) const { return dir_.read(name); }

private:
    TempDir dir_;
    CredentialConfig config_;
};

}  // namespace quorvane::testing
