#pragma once
// Web pages of a remote, computed from its fetch URL without asking the network.
#include <optional>
#include <string>

namespace quorvane {

// The https address of a remote's web page, from an https, http, ssh or scp-like URL;
// none for local paths, "file:" URLs and ssh URLs without a path.
std::optional<std::string> make_web_url_from_remote(const std::string& url);

// The page that starts a pull (merge) request of `branch`, for the public GitHub, GitLab and
// Bitbucket hosts only.
std::optional<std::string> make_pull_request_url(const std::string& web_url, const std::string& branch);

}  // namespace quorvane
