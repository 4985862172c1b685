#pragma once
// Addresses as forms show them: the user information of a URL (a user, a password or a token
// before "@") hidden behind "***", and the stored one put back where the user left it hidden,
// so that a form never needs the secret in its text field.
#include <string>
#include <string_view>

namespace quorvane {

// The URL with its user information replaced by "***"; a text without any unchanged.
std::string mask_url_credentials(std::string_view url);

// `shown` as typed, except that a user information that is still "***" gets the one of
// `stored` back (when `stored` has one).
std::string unmask_url_credentials(std::string_view shown, std::string_view stored);

}  // namespace quorvane
