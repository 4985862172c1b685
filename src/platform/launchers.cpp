/*
 * Holds the launchers' address check and message texts, which need no system call.
 */
#include "platform/launchers.h"

#include <string>

namespace quorvane::platform {

bool is_web_address(std::string_view address) {
    return address.starts_with("https://") || address.starts_with("http://");
}

std::string missing_program_message(std::string_view program, std::string_view purpose) {
    return "O programa " + std::string(program) + " não está instalado; instale-o para " + std::string(purpose) + ".";
}

const char* const kNoTerminalMessage =
    "Nenhum programa de terminal está instalado; instale um (por exemplo, o xterm) ou indique o seu na variável "
    "TERMINAL.";

}  // namespace quorvane::platform
