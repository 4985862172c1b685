#include "shell/driver_preload.h"

namespace quorvane::shell {

// Windows loads its OpenGL driver with the window: nothing is loaded ahead.
struct DriverPreload::Loading {};

DriverPreload::DriverPreload() = default;
DriverPreload::~DriverPreload() = default;
void DriverPreload::wait() {}

}  // namespace quorvane::shell
