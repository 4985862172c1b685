// The builders of the settings and Git Flow batches: tables of their vectors, and the Git Flow
// batches run by real git.
#include <gtest/gtest.h>

#include "engine/args.h"
#include "engine/runner.h"
#include "fixtures/git_repo.h"

namespace quorvane {
namespace {

using testing::GitRepo;
using L = CommandList;

// Production branch, development branch, then the feature, release and hotfix prefixes. The slash
// belongs to the prefix, so feature/ and login join to feature/login with nothing put between
// them.
const GitFlowNames kDefaults{"main", "develop", "feature/", "release/", "hotfix/"};

TEST(ArgsSettings, ConfigAndLocalIdentity) {
    // An empty value must still be passed as an argument of its own: without it, git config would
    // read the key instead of writing it.
    EXPECT_EQ(build_config_commands({{"gitflow.prefix.feature", ""}, {"a.b", "-x"}}),
              (L{{"config", "gitflow.prefix.feature", ""}, {"config", "a.b", "-x"}}));

    struct Case {
        const char* name;
        std::string user_name, email;
        bool use_local;
        std::string initial_name, initial_email;
        L expected;
    };
    // The last two strings before the expected list are the values stored at the start. An unset
    // is issued just for a field that had one, because git config --unset fails on a missing key.
    // In the last case the name trims from two spaces to nothing and Bia was stored, so it is
    // unset, while the e-mail is written.
    const Case cases[] = {
        {"both set, trimmed", " Ana ", "ana@x", true, "", "",
         {{"config", "--local", "user.name", "Ana"}, {"config", "--local", "user.email", "ana@x"}}},
        {"ticked with empty fields and nothing stored", "", "", true, "", "", {}},
        {"unticked unsets what was stored", "Ana", "ana@x", false, "Ana", "ana@x",
         {{"config", "--local", "--unset", "user.name"}, {"config", "--local", "--unset", "user.email"}}},
        {"a cleared name is unset, the e-mail written", "  ", "b@x", true, "Bia", "",
         {{"config", "--local", "--unset", "user.name"}, {"config", "--local", "user.email", "b@x"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(build_local_identity_commands(c.user_name, c.email, c.use_local, c.initial_name, c.initial_email),
                  c.expected)
            << c.name;
}

TEST(ArgsSettings, GitFlowVectors) {
    const L config = {{"config", "gitflow.branch.master", "main"},
                      {"config", "gitflow.branch.develop", "develop"},
                      {"config", "gitflow.prefix.feature", "feature/"},
                      {"config", "gitflow.prefix.release", "release/"},
                      {"config", "gitflow.prefix.hotfix", "hotfix/"}};
    L with_branch = config;
    with_branch.push_back({"branch", "--", "develop", "main"});
    // The flag tells whether the development branch is already there: true gives the five config
    // commands alone, false adds its creation from main at the end.
    EXPECT_EQ(build_git_flow_setup_commands(kDefaults, true), config);
    EXPECT_EQ(build_git_flow_setup_commands(kDefaults, false), with_branch);

    auto feature = build_git_flow_finish_commands(kDefaults, GitFlowKind::Feature, "feature/login");
    ASSERT_TRUE(feature.ok());
    // The merge has to come before the deletion, since branch -d refuses a branch that is not
    // merged. --no-ff records a merge commit even where a fast-forward would do, and --no-edit
    // keeps git from opening an editor.
    EXPECT_EQ(*feature, (L{{"checkout", "develop", "--"},
                           {"merge", "--no-ff", "--no-edit", "--", "feature/login"},
                           {"branch", "-d", "--", "feature/login"}}));
    auto release = build_git_flow_finish_commands(kDefaults, GitFlowKind::Release, "release/1.2");
    ASSERT_TRUE(release.ok());
    // The order matters: the tag is made while main is checked out, so it lands on the merge just
    // created. Develop then merges main rather than the release branch, which brings that merge
    // commit along too. The tag name is the branch without its prefix: release/1.2 gives 1.2.
    EXPECT_EQ(*release, (L{{"checkout", "main", "--"},
                           {"merge", "--no-ff", "--no-edit", "--", "release/1.2"},
                           {"tag", "-a", "-m", "1.2", "--", "1.2"},
                           {"checkout", "develop", "--"},
                           {"merge", "--no-ff", "--no-edit", "--", "main"},
                           {"branch", "-d", "--", "release/1.2"}}));

    auto hotfix = build_git_flow_start_args(kDefaults, GitFlowKind::Hotfix, "1.2.1");
    ASSERT_TRUE(hotfix.ok());
    // The closing -- makes git take main as a revision even if a file has the same name.
    EXPECT_EQ(*hotfix, (ArgVector{"checkout", "-b", "hotfix/1.2.1", "main", "--"}));
    auto feature_start = build_git_flow_start_args(kDefaults, GitFlowKind::Feature, "x");
    ASSERT_TRUE(feature_start.ok());
    EXPECT_EQ(*feature_start, (ArgVector{"checkout", "-b", "feature/x", "develop", "--"}));

    // Branches to switch to that git checkout would read as options.
    GitFlowNames dashed = kDefaults;
    // The branch to switch to stands before the --, so the separator cannot protect it and the
    // builders must refuse a leading dash.
    dashed.develop = "--orphan=x";
    EXPECT_FALSE(build_git_flow_finish_commands(dashed, GitFlowKind::Feature, "feature/a").ok());
    EXPECT_FALSE(build_git_flow_start_args(dashed, GitFlowKind::Feature, "a").ok());
    EXPECT_TRUE(build_git_flow_start_args(dashed, GitFlowKind::Hotfix, "a").ok());  // a hotfix starts from production
}

// Each kind takes its own prefix and base: prefixes unlike one another show a mix-up.
TEST(ArgsSettings, GitFlowKindsTakeTheirPrefixAndBase) {
    // With these names a swapped field shows in the vector: a feature x must become f-x and start
    // from dev.
    const GitFlowNames names{"prod", "dev", "f-", "r-", "h-"};
    struct Case {
        GitFlowKind kind;
        ArgVector start;
        L finish;
    };
    // Features and releases start from dev, hotfixes from prod. A feature finishes on dev alone,
    // without a tag; the other two go through prod, the tag and then dev.
    const Case cases[] = {
        {GitFlowKind::Feature, {"checkout", "-b", "f-x", "dev", "--"},
         {{"checkout", "dev", "--"}, {"merge", "--no-ff", "--no-edit", "--", "f-x"}, {"branch", "-d", "--", "f-x"}}},
        {GitFlowKind::Release, {"checkout", "-b", "r-x", "dev", "--"},
         {{"checkout", "prod", "--"},
          {"merge", "--no-ff", "--no-edit", "--", "r-x"},
          {"tag", "-a", "-m", "x", "--", "x"},
          {"checkout", "dev", "--"}, {"merge", "--no-ff", "--no-edit", "--", "prod"}, {"branch", "-d", "--", "r-x"}}},
        {GitFlowKind::Hotfix, {"checkout", "-b", "h-x", "prod", "--"},
         {{"checkout", "prod", "--"},
          {"merge", "--no-ff", "--no-edit", "--", "h-x"},
          {"tag", "-a", "-m", "x", "--", "x"},
          {"checkout", "dev", "--"}, {"merge", "--no-ff", "--no-edit", "--", "prod"}, {"branch", "-d", "--", "h-x"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(git_flow_kind_name(c.kind));
        auto start = build_git_flow_start_args(names, c.kind, "x");
        ASSERT_TRUE(start.ok());
        EXPECT_EQ(*start, c.start);
        // Index 2 is the branch name, after checkout and -b, so the finish is built from the very
        // branch that the start creates, such as f-x.
        auto finish = build_git_flow_finish_commands(names, c.kind, c.start[2]);
        ASSERT_TRUE(finish.ok());
        EXPECT_EQ(*finish, c.finish);
    }
}

TEST(ArgsSettings, GitFlowWithGit) {
    GitRepo repo;
    repo.commit("base");
    // With a file called develop in the tree, checkout develop could mean the branch or the path;
    // the -- in the built commands has to settle it.
    repo.write("develop", "a file named like the branch\n");
    repo.git({"add", "develop"});
    repo.commit("file");
    // False, as the new repository has no develop branch yet and the finish below needs one to
    // merge into.
    for (const auto& args : build_git_flow_setup_commands(kDefaults, false)) ASSERT_TRUE(run_git(repo.path(), args).ok());
    EXPECT_EQ(repo.git_line({"config", "gitflow.prefix.release"}), "release/");

    auto start = build_git_flow_start_args(kDefaults, GitFlowKind::Release, "1.2");
    ASSERT_TRUE(start.ok());
    ASSERT_TRUE(run_git(repo.path(), *start).ok());
    // The start command left release/1.2 checked out, so this commit is made there and gives the
    // finish something to merge.
    const std::string release = repo.commit("release work");

    auto finish = build_git_flow_finish_commands(kDefaults, GitFlowKind::Release, "release/1.2");
    ASSERT_TRUE(finish.ok());
    // Each command relies on the state left by the one before, so the first failure ends the test.
    for (const auto& args : *finish) {
        auto result = run_git(repo.path(), args);
        ASSERT_TRUE(result.ok()) << args.front() << ": " << result.error();
    }
    EXPECT_EQ(repo.git_line({"branch", "--show-current"}), "develop");
    // An annotated tag is an object of its own, of type tag; a lightweight one would show commit.
    EXPECT_EQ(repo.git_line({"cat-file", "-t", "1.2"}), "tag");
    // The release commit reaches main by the first merge, and develop by the merge of main. This
    // git command prints nothing and answers by its exit status, hence the empty line.
    EXPECT_EQ(repo.git_line({"merge-base", "--is-ancestor", release, "main"}), "");
    EXPECT_EQ(repo.git_line({"merge-base", "--is-ancestor", "main", "develop"}), "");
    EXPECT_FALSE(repo.try_git({"rev-parse", "--verify", "-q", "refs/heads/release/1.2"}).ok());
    EXPECT_EQ(repo.read("develop"), "a file named like the branch\n");  // never restored as a path
}

}  // namespace
}  // namespace quorvane
