// Children that end without reading their standard input: the write fails, the program goes on
// (no SIGPIPE), and the child is reaped (no zombie left behind).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"
#include "remote/hosting_api.h"
#include "remote/token_store.h"

using namespace quorvane;
using quorvane::testing::ScopedEnv;
using quorvane::testing::TempDir;

namespace {

// The number of this process's children that have ended and were not waited for.
int zombie_children() {
    int count = 0;
    const std::string parent = std::to_string(getpid());
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        if (!std::getline(in, stat)) continue;
        // "pid (name) state ppid ...": the name may hold blanks, so read after its ")".
        const auto close = stat.rfind(')');
        if (close == std::string::npos || close + 4 > stat.size()) continue;
        std::string state, ppid;
        std::istringstream rest(stat.substr(close + 2));
        rest >> state >> ppid;
        if (state == "Z" && ppid == parent) ++count;
    }
    return count;
}

// A folder first on PATH with `name` as a script that ends at once.
struct QuitterOnPath {
    explicit QuitterOnPath(const std::string& name)
        : path_("PATH", ((dir / "bin").string() + ":" + std::getenv("PATH")).c_str()) {
        dir.write("bin/" + name, "#!/bin/sh\nexit 0\n");
        std::filesystem::permissions(dir / ("bin/" + name), std::filesystem::perms::owner_all);
    }
    TempDir dir;
    ScopedEnv path_;
};

// More than any pipe holds, so the write cannot finish before the child is gone.
const std::string big_secret(4 << 20, 's');

}  // namespace

TEST(ChildInput, CurlThatDoesNotReadItsInput) {
    QuitterOnPath curl("curl");
    const Account account{ServiceKind::GitHub, "https://github.com/", false, AuthKind::Token, ""};
    const auto result = hosting_api_get(account, big_secret, "user");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(zombie_children(), 0);
}

TEST(ChildInput, GitCredentialThatDoesNotReadItsInput) {
    QuitterOnPath git("git");
    EXPECT_EQ(run_git_credential("approve", big_secret), std::nullopt);
    const Account account{ServiceKind::GitHub, "https://github.com/", false, AuthKind::Token, "ana"};
    EXPECT_FALSE(credential_approve(account, big_secret));
    EXPECT_EQ(zombie_children(), 0);
}
