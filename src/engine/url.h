#pragma once
// Remote addresses in fields the user edits: the stored user and password are never shown, and
// never put back on a command line that the user did not type.
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quorvane {

// The address with the user information of its authority (user, password or token) shown as "***",
// as redact_credentials masks it in messages.
std::string mask_url_credentials(std::string_view url);

// What to store after the user edited the masked form of `stored`: none when the field still holds
// exactly that masked form (the stored address stays as it is, so nothing needs running); the edited
// text when the user typed user information of their own or none; an error when the field keeps
// the mask "***" but the rest of the address changed.
Result<std::optional<std::string>> restore_url_credentials(std::string_view edited, std::string_view stored);

}  // namespace quorvane
