/*
 * Watches folder trees with inotify, which reports on single folders, by giving each folder a
 * watch of its own and mapping watch descriptors to paths. FileWatcher::create opens the inotify
 * descriptor and a wake pipe, then starts a thread that polls both. Under the mutex, that thread
 * turns a batch of raw events into WatchEvents and adds or drops watches as folders come and go;
 * it calls the handler after the mutex is released. The destructor wakes the thread through the
 * pipe and joins it before closing the descriptors.
 */
#include "platform/watcher.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quorvane::platform {

namespace {

std::string system_message(int code) { return std::error_code(code, std::system_category()).message(); }

// Compares whole path components, so /a/bc does not lie within /a/b although the text begins the
// same. A folder lies within itself.
bool lies_within(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

constexpr uint32_t kWatchMask = IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

class InotifyWatcher final : public FileWatcher {
public:
    InotifyWatcher(int fd, int wake_read, int wake_write, WatchHandler handler)
        : fd_(fd), wake_read_(wake_read), wake_write_(wake_write), handler_(std::move(handler)) {}

    // The byte ends a poll that has no timeout. This must not run on the watcher's own thread,
    // which cannot join itself.
    ~InotifyWatcher() override {
        stop_ = true;
        char byte = 1;
        while (::write(wake_write_, &byte, 1) < 0 && errno == EINTR) {
        }
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
        ::close(wake_read_);
        ::close(wake_write_);
    }

    Result<void> start() {
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error& e) {
            return make_error(e.what());
        }
        return {};
    }

    Result<void> watch_recursive(const fs::path& folder) override {
        std::lock_guard lock(mutex_);
        int wd = ::inotify_add_watch(fd_, folder.c_str(), kWatchMask);
        if (wd < 0) return make_error(system_message(errno));
        // inotify returns the same descriptor for a folder already watched, so watching it again
        // replaces the stored path and adds no second entry.
        folders_[wd] = folder;
        roots_.push_back(folder);
        add_below_locked(folder, nullptr);
        return {};
    }

    std::size_t watched_folders() const override {
        std::lock_guard lock(mutex_);
        return folders_.size();
    }

private:
    // Watches the folders below `folder`, breadth first so that a watch limit leaves the folders
    // nearest the root watched. With `found`, everything met is reported as created: it may have
    // appeared before its folder was watched.
    void add_below_locked(const fs::path& folder, std::vector<WatchEvent>* found) {
        std::deque<fs::path> queue{folder};
        while (!queue.empty()) {
            fs::path current = std::move(queue.front());
            queue.pop_front();
            std::error_code ec;
            fs::directory_iterator it(current, fs::directory_options::skip_permission_denied, ec);
            // An error ends the listing of this folder only; the folders still in the queue are
            // visited.
            for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
                const fs::path& child = it->path();
                if (found) found->push_back({WatchEventKind::Create, {child}});
                std::error_code type_ec;
                // is_directory follows links, so links are excluded separately: one that points to
                // a parent folder would make the walk endless.
                if (!it->is_directory(type_ec) || it->is_symlink(type_ec)) continue;
                if (add_one_locked(child, found)) queue.push_back(child);
            }
        }
    }

    // A folder that appears while running and cannot be watched for the system's watch limit
    // is reported as a rescan: what happens inside it will not be seen.
    bool add_one_locked(const fs::path& folder, std::vector<WatchEvent>* found) {
        int wd = ::inotify_add_watch(fd_, folder.c_str(), kWatchMask | IN_DONT_FOLLOW);
        if (wd < 0) {
            if (errno == ENOSPC && found) found->push_back({WatchEventKind::Rescan, {folder}});
            return false;  // gone again, no permission, or the watch limit
        }
        folders_[wd] = folder;
        return true;
    }

    // A watch follows its folder when that is moved, so keeping it would report later events under
    // the old path.
    void forget_below_locked(const fs::path& folder) {
        for (auto it = folders_.begin(); it != folders_.end();) {
            if (lies_within(it->second, folder)) {
                ::inotify_rm_watch(fd_, it->first);
                it = folders_.erase(it);
            } else {
                ++it;
            }
        }
    }

    bool is_root_locked(const fs::path& folder) const {
        for (const auto& root : roots_) {
            if (root == folder) return true;
        }
        return false;
    }

    void run() {
        // A read returns whole events, never part of one. The alignment allows them to be used in
        // place.
        alignas(inotify_event) char buffer[64 * 1024];
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
        while (!stop_) {
            fds[0].revents = fds[1].revents = 0;
            int ready = ::poll(fds, 2, -1);
            if (ready < 0) {
                if (errno == EINTR) continue;
                handler_(make_error(system_message(errno)));
                return;
            }
            if (stop_ || (fds[1].revents & POLLIN)) return;
            if (!(fds[0].revents & POLLIN)) continue;
            ssize_t length = ::read(fd_, buffer, sizeof buffer);
            if (length < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                handler_(make_error(system_message(errno)));
                return;
            }
            std::vector<WatchEvent> events;
            {
                std::lock_guard lock(mutex_);
                for (ssize_t at = 0; at < length;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    // Each event is followed by len bytes of padded name, so steps vary: a 16-byte
                    // header with len 16 moves on by 32.
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                    translate_locked(*event, events);
                }
            }
            // The mutex is free by now, so the handler may itself call watch_recursive.
            for (const auto& event : events) {
                if (stop_) return;
                handler_(event);
            }
        }
    }

    void translate_locked(const inotify_event& event, std::vector<WatchEvent>& out) {
        if (event.mask & IN_Q_OVERFLOW) {
            out.push_back({WatchEventKind::Rescan, roots_});
            return;
        }
        auto found = folders_.find(event.wd);
        // Events queued before a watch was dropped can still arrive, and their descriptor is no
        // longer in the map.
        if (found == folders_.end()) return;
        // Copied, because the map entry may be erased or replaced further down.
        const fs::path folder = found->second;
        if (event.mask & IN_IGNORED) {
            folders_.erase(found);
            return;
        }
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
            // The parent reports the name; only a root has no watched parent.
            if (is_root_locked(folder)) {
                out.push_back({event.mask & IN_DELETE_SELF ? WatchEventKind::Remove : WatchEventKind::Rename, {folder}});
            }
            return;
        }
        // An event about the watched folder itself carries no name, so the folder's own path is
        // used.
        fs::path path = event.len > 0 ? folder / event.name : folder;
        WatchEventKind kind = WatchEventKind::Other;
        if (event.mask & IN_CREATE) {
            kind = WatchEventKind::Create;
        } else if (event.mask & IN_DELETE) {
            kind = WatchEventKind::Remove;
        } else if (event.mask & (IN_MOVED_FROM | IN_MOVED_TO)) {
            // A rename within the tree gives two separate events, first with the old path and then
            // with the new; they are not paired.
            kind = WatchEventKind::Rename;
        } else if (event.mask & (IN_MODIFY | IN_ATTRIB)) {
            kind = WatchEventKind::Modify;
        }
        out.push_back({kind, {path}});
        if (!(event.mask & IN_ISDIR)) return;
        if (event.mask & IN_MOVED_FROM) {
            forget_below_locked(path);
        } else if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
            // The watch is placed before the folder is listed, so nothing created in between is
            // missed. A child may then be reported twice, once by the listing and once by its own
            // event.
            if (add_one_locked(path, &out)) add_below_locked(path, &out);
        }
    }

    int fd_;
    int wake_read_;
    int wake_write_;
    WatchHandler handler_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    // Guards folders_ and roots_, which callers' threads and the watcher's thread both use.
    mutable std::mutex mutex_;
    std::unordered_map<int, fs::path> folders_;
    std::vector<fs::path> roots_;
};

}  // namespace

Result<std::unique_ptr<FileWatcher>> FileWatcher::create(WatchHandler handler) {
    int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0) return make_error(system_message(errno));
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Saved first, because close may change errno.
        int code = errno;
        ::close(fd);
        return make_error(system_message(code));
    }
    // The watcher owns all three descriptors from here on, so when start() fails its destructor
    // closes them.
    auto watcher = std::make_unique<InotifyWatcher>(fd, wake[0], wake[1], std::move(handler));
    if (auto started = watcher->start(); !started) return make_error(started.error());
    return std::unique_ptr<FileWatcher>(std::move(watcher));
}

}  // namespace quorvane::platform
