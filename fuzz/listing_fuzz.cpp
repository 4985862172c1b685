// The hosting services' responses: curl's output split into status and body, the body's JSON
// read as a page of repositories and as a list of owners, for every kind of service.
#include <nlohmann/json.hpp>

#include "remote/hosting_api.h"
#include "remote/listing.h"
#include "fuzz.h"

using namespace quorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::as_text(data, size);
    const CurlResponse response = split_curl_output(text);
    for (std::string_view body : {std::string_view(response.body), text}) {
        const nlohmann::json document = nlohmann::json::parse(body, nullptr, false);
        if (document.is_discarded()) continue;
        for (ServiceKind service : all_service_kinds) {
            if (auto page = read_repo_page(service, document)) {
                for (const RemoteRepo& repo : page->repos) (void)repo;
            }
            (void)read_owner_list(service, document);
        }
        (void)find_clone_link(document, {"https", "ssh"});
    }
    (void)is_valid_public_user_name(text);
    return 0;
}
