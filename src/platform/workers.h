#pragma once
// Threads that run on their own (detached) and are counted, so that the program's end can wait
// for them: a thread still running while exit destroys the program's static state can crash.
#include <chrono>
#include <cstddef>
#include <thread>
#include <utility>

namespace quorvane::platform {

namespace detail {
void count_worker_started();
void count_worker_ended();
}  // namespace detail

// Runs `work` (any callable, also one that can only be moved) on a detached thread of its own;
// what it holds is destroyed before the thread counts as ended. Throws std::system_error, as
// std::thread does, when no thread can be made.
template <class Work>
void start_worker(Work work) {
    detail::count_worker_started();
    try {
        std::thread([work = std::move(work)]() mutable {
            {
                Work run = std::move(work);
                run();
            }
            detail::count_worker_ended();
        }).detach();
    } catch (...) {
        detail::count_worker_ended();
        throw;
    }
}

// Waits until every worker has ended or `limit` has passed; true when none is left.
bool wait_for_workers(std::chrono::milliseconds limit);

std::size_t running_workers();

}  // namespace quorvane::platform
