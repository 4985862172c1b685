#include "app/log.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

GitJob finished_job(std::string title, std::vector<std::vector<std::string>> commands, std::string output,
                    bool success) {
    GitJob job;
    job.request = RunGit{std::move(title), "/repo", std::move(commands)};
    job.output = std::move(output);
    job.state = success ? kJobSucceeded : kJobFailed;
    return job;
}

TEST(OperationLog, EntryText) {
    EXPECT_EQ(format_log_entry("09:05:01", finished_job("Puxando", {{"fetch", "origin"}, {"pull", "--no-rebase"}},
                                                        "Already up to date.\n\n  ", true)),
              "09:05:01  Puxando (concluído)\n  git fetch origin\n  git pull --no-rebase\nAlready up to date.");
    EXPECT_EQ(format_log_entry("23:59:59", finished_job("Enviando", {{"push", "origin"}}, "rejected\n", false)),
              "23:59:59  Enviando (não deu certo)\n  git push origin\nrejected");
}

TEST(OperationLog, CredentialsAreMasked) {
    const auto entry = format_log_entry(
        "10:00:00", finished_job("Buscar", {{"fetch", "https://ana:s3cret@example.com/r.git"}},
                                 "fatal: could not read from https://ana:s3cret@example.com/r.git\n", false));
    EXPECT_EQ(entry.find("s3cret"), std::string::npos) << entry;
    EXPECT_NE(entry.find("https://***@example.com/r.git"), std::string::npos) << entry;
}

TEST(OperationLog, KeepsTheLastFifty) {
    std::vector<std::string> log;
    for (int i = 1; i <= 51; ++i) append_log_entry(log, "job " + std::to_string(i));
    ASSERT_EQ(log.size(), 50u);
    EXPECT_EQ(log.front(), "job 2");
    EXPECT_EQ(log.back(), "job 51");
}

}  // namespace
}  // namespace quorvane
