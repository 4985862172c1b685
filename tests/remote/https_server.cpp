/*
 * Runs a throwaway python3 HTTPS server out of a temporary folder and talks to it only through
 * files there. The constructor makes a certificate with openssl, starts the script and waits for
 * the file that holds its port. From then on respond() writes one answer file per path, which the
 * script looks up on each request, and requests() reads the log the script appends to. Tests check
 * ready() first, because a failed start leaves an object without a usable port.
 */
#include "remote/https_server.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

namespace quorvane::testing {

namespace {

// Answers from routes/<hex of the path>.json; records each request as one JSON line before it
// answers, so the record is complete once curl has its response.
constexpr const char* server_script = R"PY(
import http.server, json, os, ssl, sys, time

folder = sys.argv[1]

class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        path = self.path[1:] if self.path.startswith("/") else self.path
        record = {"path": path, "headers": {k.lower(): v for k, v in self.headers.items()}}
        with open(os.path.join(folder, "requests.jsonl"), "a") as log:
            log.write(json.dumps(record) + "\n")
        route = os.path.join(folder, "routes", path.encode().hex() + ".json")
        answer = {"status": 404, "body": "{\"message\": \"Not Found\"}", "headers": {}, "delay_ms": 0}
        if os.path.exists(route):
            with open(route) as f:
                answer = json.load(f)
        time.sleep(answer["delay_ms"] / 1000.0)
        body = answer["body"].encode()
        self.send_response(answer["status"])
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        for name, value in answer["headers"].items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem"))
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(os.path.join(folder, "port.tmp"), "w") as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
server.serve_forever()
)PY";

// An unset PATH reads as an empty one, so nothing is found.
bool on_search_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // With an error code, a folder that cannot be examined counts as a miss instead of
        // throwing.
        std::error_code ec;
        if (!folder.empty() && std::filesystem::exists(std::filesystem::path(folder) / program, ec)) return true;
    }
    return false;
}

// Has to give the same text as path.encode().hex() in the script, or the server would not find the
// route and would answer 404. "a?b" becomes "613f62", which also keeps slashes and question marks
// out of the file name.
std::string hex(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // unsigned char matters here: a byte from 0x80 up could be negative as a plain char and index
    // outside the digits.
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace

// start() runs while error_ is being initialised and already writes server_, port_ and missing_.
// That works because the class declares them, and dir_, before error_; declared later, their own
// initialisers would run afterwards and undo it.
HttpsServer::HttpsServer()
    : error_(start()),
      ca_bundle_("CURL_CA_BUNDLE", (dir_ / "cert.pem").c_str()),
      no_proxy_("NO_PROXY", "127.0.0.1"),
      no_proxy_lower_("no_proxy", "127.0.0.1") {}

HttpsServer::~HttpsServer() = default;  // dropping the process ends the server

std::string HttpsServer::start() {
    for (const char* program : {"python3", "openssl"})
        if (!on_search_path(program)) {
            // Kept apart from the error: the empty return leaves error_ empty, so the test can
            // skip instead of fail.
            missing_ = std::string(program) + " is not installed";
            return {};
        }

    platform::ProcessSpec make_cert;
    make_cert.program = "openssl";
    // The address must be in subjectAltName as an IP entry for curl to match it with the URL's
    // host. -nodes leaves the key without a passphrase, so the script can load it unattended.
    make_cert.arguments = {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                           "-nodes", "-days", "1", "-keyout", (dir_ / "key.pem").string(), "-out",
                           (dir_ / "cert.pem").string(), "-subj", "/CN=127.0.0.1", "-addext",
                           "subjectAltName=IP:127.0.0.1"};
    auto cert = platform::run_process(make_cert, "");
    if (!cert) return "openssl: " + cert.error();
    if (cert->exit_code != 0) return "openssl failed: " + cert->stderr_bytes;

    dir_.write("server.py", server_script);
    std::filesystem::create_directories(dir_ / "routes");
    platform::ProcessSpec serve;
    serve.program = "python3";
    serve.arguments = {(dir_ / "server.py").string(), dir_.path().string()};
    serve.stdout_mode = platform::StdioMode::Null;
    serve.stderr_mode = platform::StdioMode::Null;
    auto started = platform::Process::start(serve);
    if (!started) return "python3: " + started.error();
    server_ = std::move(*started);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // The script renames the finished file into place, so once it exists it holds the whole
        // number.
        if (std::filesystem::exists(dir_ / "port")) {
            port_ = std::stoi(dir_.read("port"));
            return {};
        }
        auto ended = server_.try_wait();
        // The outer check is for a successful query, the inner one for an exit code. A script that
        // dies early is thus reported at once, not after ten seconds.
        if (ended && *ended) return "the server ended with " + std::to_string(**ended);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "the server did not start";
}

std::string HttpsServer::base_url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

void HttpsServer::respond(const std::string& path, const std::string& body, int status,
                          const std::map<std::string, std::string>& headers, int delay_ms) const {
    // These four keys are the ones the script reads, so a change here needs the same change there.
    nlohmann::json answer = {{"status", status}, {"body", body}, {"headers", headers}, {"delay_ms", delay_ms}};
    dir_.write("routes/" + hex(path) + ".json", answer.dump());
}

std::vector<HttpsServer::Request> HttpsServer::requests() const {
    std::vector<Request> out;
    std::ifstream in(dir_ / "requests.jsonl");
    for (std::string line; std::getline(in, line);) {
        // Parsing without exceptions lets a line that is not complete JSON be skipped.
        nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
        if (record.is_discarded()) continue;
        Request request;
        request.path = record.value("path", "");
        for (auto& [name, value] : record["headers"].items())
            if (value.is_string()) request.headers[name] = value.get<std::string>();
        out.push_back(std::move(request));
    }
    return out;
}

}  // namespace quorvane::testing
