/*
 * Turns a request path into one run of curl, and curl's output into parsed JSON or an error text.
 * hosting_api_get refuses unusable values first, puts the credential on curl's standard input and
 * the address on its command line, then judges the outcome in order: exit code, HTTP status, JSON.
 * Apart from run_curl, the helpers only work on text and start no process.
 */
#include "remote/hosting_api.h"

#include <nlohmann/json.hpp>

#include <charconv>

#include "platform/process.h"
#include "base/text.h"

namespace quorvane {

namespace {

bool uses_private_token_header(ServiceKind service) {
    return service == ServiceKind::GitLab || service == ServiceKind::GitLabServer;
}

bool sends_user_name(AuthKind auth) { return auth == AuthKind::Password || auth == AuthKind::ApiToken; }

Result<platform::ProcessOutput> run_curl(const std::vector<std::string>& arguments, std::string_view input) {
    platform::ProcessSpec command;
    command.program = "curl";
    command.arguments = arguments;
    // Has to be a pipe: the credential line is fed through it to "--config -".
    command.stdin_mode = platform::StdioMode::Pipe;
    command.stdout_mode = platform::StdioMode::Pipe;
    command.stderr_mode = platform::StdioMode::Pipe;
    command.no_window = true;
    auto output = platform::run_process(command, input);
    if (!output) return make_error("Não foi possível usar o curl: " + output.error());
    return output;
}

}  // namespace

bool has_control_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        // Tests code points, not bytes: "É" is the bytes 195 and 137, and the second would fall in
        // 127-159 although the letter is fine.
        char32_t c = decode_code_point(text, i, length);
        if (c <= 31 || (c >= 127 && c <= 159)) return true;
        i += length;
    }
    return false;
}

std::string escape_config_value(std::string_view value) {
    std::string doubled;
    doubled.reserve(value.size());
    // Backslashes must be doubled before quotes are escaped, or the backslashes added for quotes
    // would be doubled too. The text a\"b first becomes a\\"b and then a\\\"b.
    for (char c : value) {
        if (c == '\\') doubled += '\\';
        doubled += c;
    }
    std::string out;
    out.reserve(doubled.size());
    for (char c : doubled) {
        if (c == '"') out += '\\';
        out += c;
    }
    return out;
}

std::string build_curl_credential_line(const Account& account, std::string_view token) {
    std::string keyword;
    std::string content;
    switch (account.auth) {
        // An empty line leaves curl's configuration empty, so no credential is sent.
        case AuthKind::Public: return {};
        case AuthKind::Token:
            keyword = "header";
            content = uses_private_token_header(account.service) ? "PRIVATE-TOKEN: " : "Authorization: Bearer ";
            content += escape_config_value(token);
            break;
        case AuthKind::Password:
        case AuthKind::ApiToken:
            keyword = "user";
            content = escape_config_value(account.username) + ":" + escape_config_value(token);
            break;
    }
    // For a Password account "ana" with the secret x"y the line reads user = "ana:x\"y".
    return keyword + " = \"" + content + "\"\n";
}

// The write-out format appends a line feed and the status code, which split_curl_output depends
// on. There is no option to fail on HTTP errors, so a 404 still exits with 0 and is judged by its
// status. Redirects are not followed either; a 301 ends up as an error text.
std::vector<std::string> build_curl_arguments(std::string_view address) {
    // "-q" first: curl then ignores the user's own ~/.curlrc, which could add options or send the
    // request elsewhere.
    return {"-q",
            "--silent",
            "--show-error",
            "--max-time",
            "30",
            "--proto",
            "=https",
            "--header",
            "Accept: application/json",
            "--header",
            "User-Agent: Quorvane",
            "--write-out",
            "\n%{http_code}",
            "--config",
            "-",
            std::string(address)};
}

CurlResponse split_curl_output(std::string_view output) {
    CurlResponse response;
    std::string_view status_text = output;
    // The last line feed is the one added by the write-out format; earlier ones belong to the
    // body. "{\n}\n200" gives the body "{\n}" and the status 200.
    std::size_t last = output.rfind('\n');
    if (last != std::string_view::npos) {
        response.body = std::string(output.substr(0, last));
        status_text = output.substr(last + 1);
    }
    status_text = trim_whitespace(status_text);
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(status_text.data(), status_text.data() + status_text.size(), value);
    // The whole text must be a number, so "200x" leaves the status 0. The upper bound comes before
    // the narrowing cast, where 65736 would wrap to 200.
    if (!status_text.empty() && ec == std::errc() && end == status_text.data() + status_text.size() && value <= 65535)
        response.status = static_cast<std::uint16_t>(value);
    return response;
}

std::string describe_http_status(std::uint16_t status, ServiceKind service) {
    std::string name(service_display_name(service));
    switch (status) {
        case 401: return "O " + name + " recusou o login. Confira o usuário e o token.";
        case 403: return "O " + name + " negou o acesso (permissão do token ou limite de consultas).";
        case 404: return "O " + name + " não encontrou o que foi pedido.";
        default: return "O " + name + " respondeu com o erro " + std::to_string(status) + ".";
    }
}

std::string user_name_colon_error() { return "O nome de usuário não pode conter \":\"."; }

std::string unexpected_response_error() { return "O servidor respondeu algo inesperado."; }

ApiResult hosting_api_get(const Account& account, std::string_view token, std::string_view path) {
    // A line feed inside a value would end the configuration line and let the rest be read as
    // another curl option.
    if (has_control_character(token) || has_control_character(account.username))
        return make_error("Usuário ou token com caracteres inválidos.");
    // curl's "user" line splits at the first ":", so a name holding one would send part of the
    // name as the secret.
    if (sends_user_name(account.auth) && account.username.find(':') != std::string::npos)
        return make_error(user_name_colon_error());
    std::string line = build_curl_credential_line(account, token);
    std::string address = api_base_url(account.service, account.url) + std::string(path);
    // A server address from a hand-edited configuration must not turn into one of curl's options.
    if (!address.empty() && address.front() == '-') return make_error("Endereço de servidor inválido.");

    auto output = run_curl(build_curl_arguments(address), line);
    if (!output) return make_error(output.error());
    // Checked before the status, since a failed run may have none. "--show-error" keeps the
    // message on stderr despite "--silent".
    if (output->exit_code != 0)
        return make_error("Sem resposta do servidor: " + std::string(trim_whitespace(decode_utf8_lossy(output->stderr_bytes))));

    CurlResponse response = split_curl_output(decode_utf8_lossy(std::move(output->stdout_bytes)));
    // An unreadable status is 0 and is refused here as well.
    if (response.status < 200 || response.status > 299)
        return make_error(describe_http_status(response.status, account.service));
    // With exceptions switched off, malformed JSON gives a discarded value. An empty body does
    // too, so a 2xx answer without content is an error.
    nlohmann::json document = nlohmann::json::parse(response.body, nullptr, false);
    if (document.is_discarded()) return make_error(unexpected_response_error());
    return document;
}

}  // namespace quorvane
