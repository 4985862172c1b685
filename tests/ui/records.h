/*
 * Builds small model records for interface tests and stands in for the window shell. Each builder
 * takes ownership of the strings passed to it, sets the fields named by its parameters and leaves
 * the others as the type's defaults, so a test adds further fields itself. The shell double keeps
 * what the interface asked for apart from the state it reports, and a test controls that state
 * directly.
 */
#pragma once
// Records with only the fields an interface test cares about, and a shell that records the window
// commands.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/refs.h"
#include "engine/status.h"
#include "shell/shell.h"

namespace quorvane::ui::testing {

// Only the name is required; the defaults give an empty commit id and no commits ahead or behind.
inline LocalBranch local_branch(std::string name, std::string commit = "", std::uint32_t ahead = 0,
                                std::uint32_t behind = 0) {
    LocalBranch b;
    b.name = std::move(name);
    b.commit_id = std::move(commit);
    b.ahead = ahead;
    b.behind = behind;
    return b;
}
inline Remote remote(std::string name) {
    Remote r;
    r.name = std::move(name);
    return r;
}
inline Stash stash(std::string selector, std::string subject) {
    Stash s;
    s.selector = std::move(selector);
    s.subject = std::move(subject);
    return s;
}
// No branch is passed as std::nullopt, and `prunable` is false unless a test asks for it.
inline Worktree worktree(const char* path, std::optional<std::string> branch, bool current, bool prunable = false) {
    Worktree w;
    w.path = path;
    w.branch = std::move(branch);
    w.is_current = current;
    w.prunable = prunable;
    return w;
}
inline StatusEntry status_entry(std::string path) {
    StatusEntry e;
    e.path = std::move(path);
    return e;
}

struct RecordingShell : shell::ShellControl {
    // Set by the test and returned by maximised(). Requests do not change it.
    bool is_maximised = false;
    bool is_full_screen = false;
    int drags = 0, minimised = 0;
    std::vector<bool> maximise_requests;
    std::vector<shell::ResizeDirection> resizes;

    void close() override {}
    void start_drag() override { ++drags; }
    void start_resize(shell::ResizeDirection d) override { resizes.push_back(d); }
    void minimise() override { ++minimised; }
    // Keeps each request in order, including repeated ones, without touching `is_maximised`.
    void set_maximised(bool m) override { maximise_requests.push_back(m); }
    bool maximised() const override { return is_maximised; }
    bool full_screen() const override { return is_full_screen; }
    void request_screenshot() override {}
    void request_repaint() override {}
    void request_repaint_after(std::chrono::milliseconds) override {}
    void set_clipboard_text(const std::string&) override {}
    std::string clipboard_text() override { return {}; }
};

}  // namespace quorvane::ui::testing
