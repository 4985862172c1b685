#pragma once
// Threads that run on their own (detached) and are counted, so that the program's end can wait
// for them: a thread still running while exit destroys the program's static state can crash.
#include <chrono>
#include <cstddef>
#include <system_error>
#include <thread>
#include <utility>

#include "base/result.h"

namespace quorvane::platform {

namespace detail {
void count_worker_started();
void count_worker_ended();
// Uncounts a worker whose thread could not be made and says why.
Error worker_not_started(const std::system_error& error);
}  // namespace detail

// Runs `work` (any callable, also one that can only be moved) on a detached thread of its own;
// what it holds is destroyed before the thread counts as ended. When no thread can be made,
// `work` is destroyed unrun and the error says why.
template <class Work>
[[nodiscard]] Result<void> start_worker(Work work) {
    detail::count_worker_started();
    try {
        std::thread([work = std::move(work)]() mutable {
            {
                Work run = std::move(work);
                run();
            }
            detail::count_worker_ended();
        }).detach();
    } catch (const std::system_error& error) {
        return detail::worker_not_started(error);
    }
    return {};
}

// Waits until every worker has ended or `limit` has passed; true when none is left.
bool wait_for_workers(std::chrono::milliseconds limit);

std::size_t running_workers();

}  // namespace quorvane::platform
