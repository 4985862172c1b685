#pragma once
// Web pages of a remote, computed from its fetch URL without asking the network.
#include <optional>
#include <span>
#include <string>

#include "engine/refs.h"

namespace quorvane {

// The https address of a remote's web page, from an https, http, ssh or scp-like URL;
// none for local paths, "file:" URLs and ssh URLs without a path.
std::optional<std::string> make_web_url_from_remote(const std::string& url);

// The page that starts a pull (merge) request of `branch`, for the public GitHub, GitLab and
// Bitbucket hosts only.
std::optional<std::string> make_pull_request_url(const std::string& web_url, const std::string& branch);

// The web page of the named remote, or without a name of "origin", else of the first remote.
std::optional<std::string> remote_web_url(const std::optional<std::string>& name, std::span<const Remote> remotes);
// The new-pull-request page of `branch` on the web host of "origin", else of the first remote.
std::optional<std::string> pull_request_url(const std::string& branch, std::span<const Remote> remotes);

}  // namespace quorvane
