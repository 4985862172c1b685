/*
 * Reports changes under folder trees to a handler, using overlapped ReadDirectoryChangesW reads
 * that one background thread waits for. watch_recursive opens a folder, starts its first read,
 * adds it to a list shared under a mutex and sets the wake event, so that the thread waits for it
 * too. The thread turns a finished read into events, starts the next read and then calls the
 * handler. A stop event ends the thread, after which the destructor takes back the pending reads
 * and closes the handles.
 */
#include "platform/watcher.h"

#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include <windows.h>

namespace fs = std::filesystem;

namespace quorvane::platform {

namespace {

std::string system_message(int code) { return std::error_code(code, std::system_category()).message(); }

// One watched tree: its folder handle and the pending overlapped read.
struct WatchedRoot {
    fs::path folder;
    HANDLE handle = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};
    // ReadDirectoryChangesW requires a DWORD-aligned buffer. The system writes here and to
    // `overlapped` while a read is pending, so the object must keep its address until that read
    // has ended.
    alignas(DWORD) char buffer[64 * 1024];
};

constexpr DWORD kNotifyFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

class DirectoryChangesWatcher final : public FileWatcher {
public:
    DirectoryChangesWatcher(HANDLE stop_event, HANDLE wake_event, WatchHandler handler)
        : stop_event_(stop_event), wake_event_(wake_event), handler_(std::move(handler)) {}

    // The order matters: with the thread joined nobody starts another read, and a cancelled read
    // is waited for (TRUE) because the system could otherwise still write into a buffer being
    // freed. The handler must not destroy the watcher, as the thread would then join itself.
    ~DirectoryChangesWatcher() override {
        SetEvent(stop_event_);
        if (thread_.joinable()) thread_.join();
        for (auto& root : roots_) {
            CancelIoEx(root->handle, &root->overlapped);
            DWORD ignored = 0;
            GetOverlappedResult(root->handle, &root->overlapped, &ignored, TRUE);
            CloseHandle(root->overlapped.hEvent);
            CloseHandle(root->handle);
        }
        CloseHandle(stop_event_);
        CloseHandle(wake_event_);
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
        auto root = std::make_unique<WatchedRoot>();
        root->folder = folder;
        // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS, and
        // FILE_FLAG_OVERLAPPED lets the read return before there is a change.
        root->handle = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
        if (root->handle == INVALID_HANDLE_VALUE) return make_error(system_message(static_cast<int>(GetLastError())));
        root->overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!arm(*root)) {
            // Taken before the CloseHandle calls, which may overwrite the last error.
            int code = static_cast<int>(GetLastError());
            CloseHandle(root->overlapped.hEvent);
            CloseHandle(root->handle);
            return make_error(system_message(code));
        }
        {
            std::lock_guard lock(mutex_);
            roots_.push_back(std::move(root));
        }
        SetEvent(wake_event_);
        return {};
    }

    std::size_t watched_folders() const override {
        std::lock_guard lock(mutex_);
        return roots_.size();
    }

private:
    // Starts a read of the whole subtree (TRUE) and does not wait for it; completion signals the
    // event. The previous contents of the buffer are lost, so they must have been copied out
    // before.
    static bool arm(WatchedRoot& root) {
        ResetEvent(root.overlapped.hEvent);
        return ReadDirectoryChangesW(root.handle, root.buffer, sizeof root.buffer, TRUE, kNotifyFilter, nullptr,
                                     &root.overlapped, nullptr) != 0;
    }

    void run() {
        while (true) {
            // Rebuilt on each pass to pick up new roots. The raw pointers stay valid without the
            // lock, because roots leave the list only in the destructor, after the join.
            std::vector<HANDLE> handles = {stop_event_, wake_event_};
            std::vector<WatchedRoot*> watched;
            {
                std::lock_guard lock(mutex_);
                for (auto& root : roots_) {
                    if (handles.size() >= MAXIMUM_WAIT_OBJECTS) break;
                    handles.push_back(root->overlapped.hEvent);
                    watched.push_back(root.get());
                }
            }
            DWORD which = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, INFINITE);
            if (which == WAIT_OBJECT_0) return;
            if (which == WAIT_OBJECT_0 + 1) {
                // Reset before the list is read again: a root added earlier is already in it, and
                // one added later sets the event anew.
                ResetEvent(wake_event_);
                continue;
            }
            if (which == WAIT_FAILED) {
                handler_(make_error(system_message(static_cast<int>(GetLastError()))));
                return;
            }
            // Handles 0 and 1 are the control events, so handle 2 + i belongs to watched[i]:
            // WAIT_OBJECT_0 + 3 picks watched[1].
            WatchedRoot& root = *watched[which - WAIT_OBJECT_0 - 2];
            DWORD length = 0;
            bool lost = false;
            if (!GetOverlappedResult(root.handle, &root.overlapped, &length, FALSE)) {
                DWORD code = GetLastError();
                if (code != ERROR_NOTIFY_ENUM_DIR) {
                    handler_(make_error(system_message(static_cast<int>(code))));
                    arm(root);
                    continue;
                }
                lost = true;  // more changes than the system could keep
            }
            std::vector<WatchEvent> events;
            if (lost || length == 0) {
                events.push_back({WatchEventKind::Rescan, {root.folder}});  // the buffer overflowed
            } else {
                for (DWORD at = 0;;) {
                    const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(root.buffer + at);
                    // FileNameLength counts bytes and the name has no terminator: 10 bytes make 5
                    // characters.
                    std::wstring name(info->FileName, info->FileNameLength / sizeof(WCHAR));
                    WatchEventKind kind = WatchEventKind::Other;
                    switch (info->Action) {
                        case FILE_ACTION_ADDED: kind = WatchEventKind::Create; break;
                        case FILE_ACTION_REMOVED: kind = WatchEventKind::Remove; break;
                        case FILE_ACTION_MODIFIED: kind = WatchEventKind::Modify; break;
                        // A rename arrives as two records and becomes two Rename events, one with
                        // the old path and one with the new.
                        case FILE_ACTION_RENAMED_OLD_NAME:
                        case FILE_ACTION_RENAMED_NEW_NAME: kind = WatchEventKind::Rename; break;
                        default: break;
                    }
                    events.push_back({kind, {root.folder / name}});
                    if (info->NextEntryOffset == 0) break;
                    at += info->NextEntryOffset;
                }
            }
            // The events own copies of the names, so the buffer can be reused before the handler
            // runs. The handler is called without the mutex and may itself add folders.
            arm(root);
            for (const auto& event : events) handler_(event);
        }
    }

    HANDLE stop_event_;
    HANDLE wake_event_;
    WatchHandler handler_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<WatchedRoot>> roots_;
};

}  // namespace

Result<std::unique_ptr<FileWatcher>> FileWatcher::create(WatchHandler handler) {
    HANDLE stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE wake_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!stop_event || !wake_event) {
        int code = static_cast<int>(GetLastError());
        if (stop_event) CloseHandle(stop_event);
        if (wake_event) CloseHandle(wake_event);
        return make_error(system_message(code));
    }
    auto watcher = std::make_unique<DirectoryChangesWatcher>(stop_event, wake_event, std::move(handler));
    // On failure the watcher is destroyed here, and its destructor closes both events.
    if (auto started = watcher->start(); !started) return make_error(started.error());
    return std::unique_ptr<FileWatcher>(std::move(watcher));
}

}  // namespace quorvane::platform
