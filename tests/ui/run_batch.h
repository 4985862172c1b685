#pragma once
// The git batch an appended Action carries, and running it as the one job does.
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>

#include "engine/job.h"
#include "model/action.h"
#include "model/dialog.h"

namespace quorvane::ui::testing {

// The batch of an appended Action::RunGit, also when a confirmation holds it; none otherwise.
inline const RunGit* batch_of(const Action& action) {
    if (const auto* run = std::get_if<Action::RunGit>(&action.value)) return &run->request;
    if (const auto* open = std::get_if<Action::OpenDialog>(&action.value))
        if (const auto* confirm = std::get_if<Dialog::Confirm>(&open->dialog->kind)) return batch_of(*confirm->pending);
    return nullptr;
}

// The same as a reference; an Action that carries no batch fails the test with an exception.
inline const RunGit& request_of(const Action& action) {
    const RunGit* batch = batch_of(action);
    if (!batch) throw std::invalid_argument("not a git batch");
    return *batch;
}

// Runs the batch as the one job (in order, stopped at the first failure) and waits for its end.
inline GitJob run_batch(const RunGit& request) {
    GitJob job = start_git_job(request, [] {});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!poll_git_job(job) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return job;
}

// The same, as whether it succeeded, with the job's output when asked for.
inline bool run_request(const RunGit& request, std::string* output = nullptr) {
    const GitJob job = run_batch(request);
    if (output) *output = job.output;
    return job.state == kJobSucceeded;
}

}  // namespace quorvane::ui::testing
