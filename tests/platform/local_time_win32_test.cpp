/*
 * Formats fixed moments under different TZ values and compares the text, so the result does not
 * depend on the machine's own zone.
 */
#include "platform/local_time.h"

#include <gtest/gtest.h>

#include <time.h>

#include "fixtures/scoped_env.h"

namespace quorvane::platform {
namespace {

using quorvane::testing::ScopedEnv;

// "%z" is the offset from UTC as +hhmm, also where the runtime's strftime writes a zone's name.
TEST(WindowsLocalTime, TheUtcOffsetOfTheZone) {
    struct Case {
        const char* zone;
        std::time_t time;
        const char* format;
        const char* text;
    };
    // TZ counts hours west of UTC, so "BRT3" is -0300 and 22:13 becomes 19:13. PST8PDT gives -0700
    // in July and -0800 in November.
    const Case cases[] = {
        {"UTC0", 1700000000, "%Y-%m-%d %H:%M %z", "2023-11-14 22:13 +0000"},
        {"BRT3", 1700000000, "%Y-%m-%d %H:%M %z", "2023-11-14 19:13 -0300"},
        {"IST-5:30", 1700000000, "%Y-%m-%d %H:%M %z", "2023-11-15 03:43 +0530"},
        {"PST8PDT", 1690000000, "%d/%m %H:%M %z", "21/07 21:26 -0700"},
        {"PST8PDT", 1700000000, "%H:%M%z", "14:13-0800"},
        {"BRT3", 1700000000, "100%% %%z %z", "100% %z -0300"},
    };
    for (const Case& c : cases) {
        ScopedEnv zone("TZ", c.zone);
        // The runtime keeps the zone it last read, so it must be told to read TZ again.
        _tzset();
        EXPECT_EQ(format_local_time(c.time, c.format), c.text) << c.zone << " " << c.format;
    }
    // The last ScopedEnv is gone by now, so this reads the restored zone for later tests.
    _tzset();
}

}  // namespace
}  // namespace quorvane::platform
