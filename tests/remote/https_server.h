#pragma once
// A local HTTPS server for tests of the real curl: a self-signed certificate for 127.0.0.1, a
// small python3 server on a free port that answers GET paths (with their query) from answers the
// test wrote, and a record of every request's path and headers. curl trusts the certificate
// through CURL_CA_BUNDLE while the fixture lives; the server stops with it.
#include <map>
#include <string>
#include <vector>

#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"
#include "platform/process.h"

namespace quorvane::testing {

class HttpsServer {
public:
    struct Request {
        std::string path;                            // with its query, without the leading "/"
        std::map<std::string, std::string> headers;  // names lower-cased
    };

    // Starts the server. A test skips when python3 or openssl is missing (skip_reason()) and
    // fails when the server did not start otherwise (error()).
    HttpsServer();
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    bool ready() const { return missing_.empty() && error_.empty(); }
    const std::string& skip_reason() const { return missing_; }
    const std::string& error() const { return error_; }

    // "https://127.0.0.1:PORT/"
    std::string base_url() const;

    // The answer to a GET of `path` (relative to the base, with its query). Unknown paths get
    // 404. `delay_ms` holds the answer back, so that a test can watch the running curl.
    void respond(const std::string& path, const std::string& body, int status = 200,
                 const std::map<std::string, std::string>& headers = {}, int delay_ms = 0) const;

    // The requests answered so far, in order.
    std::vector<Request> requests() const;

private:
    std::string start();

    TempDir dir_;
    platform::Process server_;
    int port_ = 0;
    std::string missing_;
    std::string error_;
    ScopedEnv ca_bundle_;
    ScopedEnv no_proxy_;
    ScopedEnv no_proxy_lower_;
};

}  // namespace quorvane::testing
