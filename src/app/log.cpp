/*
 * Turns a git job into one block of text and keeps a capped list of such blocks in a vector the
 * caller owns; the time is passed in as text, so formatting never reads the clock.
 */
#include "app/log.h"

#include <fmt/chrono.h>

#include <ctime>

#include "engine/runner.h"

namespace quorvane {

std::string format_log_entry(const std::string& time_text, const GitJob& job) {
    std::string text = time_text + "  " + job.request.title + " (" +
                       (job.state == kJobSucceeded ? "concluído" : "não deu certo") + ")\n";
    bool first = true;
    for (const auto& command : job.request.commands) {
        if (!first) text += '\n';
        first = false;
        text += "  git";
        for (const auto& arg : command) text += ' ' + arg;
    }
    text += '\n';
    std::string output = job.output;
    while (!output.empty() && (output.back() == ' ' || output.back() == '\n' || output.back() == '\r' ||
                               output.back() == '\t' || output.back() == '\v' || output.back() == '\f'))
        output.pop_back();
    text += output;
    // Masking runs last, over the whole entry, so it covers the title and command arguments as
    // well as the output.
    return redact_credentials(text);
}

void append_log_entry(std::vector<std::string>& log, std::string entry) {
    log.push_back(std::move(entry));
    // At a limit of 50, a 51st entry removes one from the front.
    if (log.size() > kOperationLogLimit) log.erase(log.begin(), log.begin() + (log.size() - kOperationLogLimit));
}

std::string local_time_of_day() {
    return fmt::format("{:%H:%M:%S}", fmt::localtime(std::time(nullptr)));
}

}  // namespace quorvane
