#include "platform/launchers.h"

namespace quorvane::platform {

bool is_web_address(std::string_view address) {
    return address.starts_with("https://") || address.starts_with("http://");
}

}  // namespace quorvane::platform
