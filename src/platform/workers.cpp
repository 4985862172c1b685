/*
 * Keeps one process-wide count of detached threads behind a mutex. The count rises before a thread
 * is made and falls when its work is done or when making it fails; a fall wakes the waiters, which
 * check for zero again.
 */
#include "platform/workers.h"

#include <condition_variable>
#include <mutex>

#include "platform/files.h"

namespace quorvane::platform {

namespace {

struct Workers {
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t running = 0;
};

// Never destroyed: a worker may end while the program's static objects are being destroyed.
Workers& workers() {
    static Workers* registry = new Workers;
    return *registry;
}

}  // namespace

namespace detail {

void count_worker_started() {
    Workers& registry = workers();
    std::lock_guard lock(registry.mutex);
    ++registry.running;
}

void count_worker_ended() {
    Workers& registry = workers();
    std::lock_guard lock(registry.mutex);
    --registry.running;
    registry.ended.notify_all();
}

Error worker_not_started(const std::system_error& error) {
    // Takes back the count raised before the attempt; otherwise wait_for_workers would wait out
    // its limit for a thread that never existed.
    count_worker_ended();
    return make_error(os_error_text(error.code()));
}

}  // namespace detail

bool wait_for_workers(std::chrono::milliseconds limit) {
    Workers& registry = workers();
    std::unique_lock lock(registry.mutex);
    // Returns at once when nothing is running.
    return registry.ended.wait_for(lock, limit, [&] { return registry.running == 0; });
}

std::size_t running_workers() {
    Workers& registry = workers();
    std::lock_guard lock(registry.mutex);
    return registry.running;
}

}  // namespace quorvane::platform
