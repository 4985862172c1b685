#pragma once
// Addresses as the program shows them: the user information of a URL (a user, a password or a
// token before "@") hidden behind "***", and the stored one put back where the user left it
// hidden, so that a form never needs the secret in its text field. One rule serves every place
// that shows an address or a text that may hold one (forms, reports, job output, the log, error
// dialogs): an address runs from its "://" to the first white space or control character, and
// its user part ends at the last "@" of the address, whatever it holds. An "@" in the path of an
// address with no user part hides the host too: more is hidden, nothing leaks.
#include <string>
#include <string_view>

namespace quorvane {

// The text with the user part of every address replaced by "***"; an empty user part stays.
std::string redact_credentials(std::string_view text);

// `shown` as typed, except that a user part that is still "***" gets the one of `stored` back
// (when `stored` has one).
std::string unmask_url_credentials(std::string_view shown, std::string_view stored);

}  // namespace quorvane
