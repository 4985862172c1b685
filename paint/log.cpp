/*
 * Forwards messages to one process-wide receiver; its atomic pointer is read once per message, so
 * a concurrent swap cannot null it before the call.
 */
#include "paint/log.h"

#include <atomic>

namespace quorvane::paint {

namespace {
std::atomic<LogReceiver> g_receiver{nullptr};
}

LogReceiver set_log_receiver(LogReceiver receiver) { return g_receiver.exchange(receiver); }

void log_message(LogLevel level, std::string_view target, std::string_view message) {
    if (LogReceiver r = g_receiver.load()) r(level, target, message);
}

}  // namespace quorvane::paint
