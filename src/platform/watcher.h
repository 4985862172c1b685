#pragma once
// A recursive file-system change watcher. Events are delivered on the watcher's own thread to the
// handler given at creation; the handler must not block for long. Folders created inside a
// watched tree are watched as they appear. When the system loses events (its queue overflowed)
// the watcher delivers one Rescan event naming the root: something below it changed.
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "base/result.h"

namespace quorvane::platform {

enum class WatchEventKind {
    Access,  // opened, read or closed without writing
    Create,
    Modify,
    Remove,
    Rename,
    Rescan,  // events were lost below the paths given
    Other,
};

struct WatchEvent {
    WatchEventKind kind = WatchEventKind::Other;
    std::vector<std::filesystem::path> paths;
};

// An event, or the text of an error the watcher met while running.
using WatchHandler = std::function<void(const Result<WatchEvent>&)>;

class FileWatcher {
public:
    // Starts the watcher's thread; fails with the system's message when the system refuses.
    static Result<std::unique_ptr<FileWatcher>> create(WatchHandler handler);

    virtual ~FileWatcher() = default;

    // Watches a folder and every folder below it. Fails when the folder itself cannot be watched;
    // sub-folders that cannot be watched (permissions, the system's watch limit) are skipped.
    virtual Result<void> watch_recursive(const std::filesystem::path& folder) = 0;

    // Number of folders watched now; on Windows, where one watch covers a whole tree, the trees.
    virtual std::size_t watched_folders() const = 0;
};

}  // namespace quorvane::platform
