#pragma once
// The painting layer's levelled diagnostic log. Nothing is shown unless a receiver is set.

#include <string_view>

namespace quorvane::paint {

enum class LogLevel { Error, Warn, Info, Debug };

using LogReceiver = void (*)(LogLevel level, std::string_view target, std::string_view message);

// Replaces the receiver (nullptr: messages are dropped); returns the previous one.
LogReceiver set_log_receiver(LogReceiver receiver);
void log_message(LogLevel level, std::string_view target, std::string_view message);

}  // namespace quorvane::paint
