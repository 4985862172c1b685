#pragma once
// Requests to the hosting services' REST APIs: one HTTPS GET per call, made by the installed curl
// program. The credential never stands on curl's command line: it is one configuration line that
// curl reads from its standard input ("--config -"). Blocks for up to about 30 seconds; called
// only from worker threads.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "remote/account.h"
#include "base/result.h"

namespace quorvane {

// The parsed JSON document of a 2xx response, or an error text.
using ApiResult = Result<nlohmann::json>;

ApiResult hosting_api_get(const Account& account, std::string_view token, std::string_view path);

// The error text of a status outside 200-299, naming the service.
std::string describe_http_status(std::uint16_t status, ServiceKind service);
// The refusal of a user name holding ":" for the kinds that send the name with the secret.
std::string user_name_colon_error();
// "O servidor respondeu algo inesperado."
std::string unexpected_response_error();

// True when the text holds a code point 0-31 or 127-159.
bool has_control_character(std::string_view text);

// Backslashes doubled, then double quotes preceded by a backslash.
std::string escape_config_value(std::string_view value);
// The one configuration line that carries the credential, with its final line feed; empty for
// public accounts. The caller has refused values with control characters.
std::string build_curl_credential_line(const Account& account, std::string_view token);
// curl's arguments (without the program name) for one GET of `address`.
std::vector<std::string> build_curl_arguments(std::string_view address);

// Splits curl's output at its last line feed into body and status; an unreadable status is 0.
struct CurlResponse {
    std::uint16_t status = 0;
    std::string body;
};
CurlResponse split_curl_output(std::string_view output);

}  // namespace quorvane
