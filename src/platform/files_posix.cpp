/*
 * Reads and writes whole files through POSIX descriptors, turning a failing errno into an error
 * result. The three writers differ in their open flags and in whether they wait for the disk;
 * write_and_close does the rest, including the report of a failed open. Descriptors are opened
 * close-on-exec in the same call, so no child started by another thread can inherit one in
 * between.
 */
#include "platform/files.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane::platform {

namespace {

// Writes every byte to a descriptor just opened (a negative one: the open failed), flushes them to
// the disk when asked, and closes it.
Result<void> write_and_close(int fd, std::string_view bytes, bool sync) {
    // errno still belongs to the caller's open here, so nothing that could change it may run
    // before this line.
    if (fd < 0) return make_error(os_error_text(errno));
    // The error is passed by value because close may overwrite errno.
    auto fail = [fd](int error) {
        ::close(fd);
        return make_error(os_error_text(error));
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            // A signal arrived before anything was written; the same piece is tried again.
            if (errno == EINTR) continue;
            return fail(errno);
        }
        done += static_cast<std::size_t>(put);
    }
    if (sync && ::fsync(fd) != 0) return fail(errno);
    // Some file systems report a failed write as late as close, so its result counts too.
    if (::close(fd) != 0) return make_error(os_error_text(errno));
    return {};
}

}  // namespace

Result<std::string> read_file(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return make_error(os_error_text(errno));
    struct stat info {};
    // Opening a folder for reading succeeds, so it has to be refused here.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return make_error(os_error_text(EISDIR));
    }
    // Read straight into the text, growing it when the file turns out longer than its size said.
    std::string bytes(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 65536, '\0');
    std::size_t length = 0;
    for (;;) {
        // With a full buffer read would be asked for 0 bytes and return 0, which looks like the
        // end. The spare byte avoids a needless doubling: a 10-byte file gets 11, the first read
        // fills 10 and the second finds the end.
        if (length == bytes.size()) bytes.resize(bytes.size() * 2);
        ssize_t got = ::read(fd, bytes.data() + length, bytes.size() - length);
        if (got < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(fd);
            return make_error(os_error_text(error));
        }
        if (got == 0) break;
        length += static_cast<std::size_t>(got);
    }
    bytes.resize(length);
    ::close(fd);
    return bytes;
}

Result<void> write_file_synced(const std::filesystem::path& path, std::string_view bytes, WriteMode mode) {
    // O_EXCL makes the open fail on an existing name, in one step with creating it.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == WriteMode::CreateNew ? O_EXCL : O_TRUNC);
    return write_and_close(::open(path.c_str(), flags, 0666), bytes, true);
}

Result<void> write_file(const std::filesystem::path& path, std::string_view bytes) {
    return write_and_close(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666), bytes, false);
}

Result<void> append_file(const std::filesystem::path& path, std::string_view bytes) {
    return write_and_close(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666), bytes, false);
}

void sync_folder(const std::filesystem::path& folder) {
    // An empty path, such as the parent of a bare file name, means the current folder.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}


Result<OwnedFile> open_file(const std::filesystem::path& path, OpenMode mode) {
    // "e": close-on-exec from the start, so that a child started meanwhile never holds the file.
    const char* how = mode == OpenMode::Read ? "rbe" : mode == OpenMode::Replace ? "wbe" : "abe";
    // The C standard does not oblige fopen to set errno; clearing it keeps a stale value out, and
    // EIO stands in for none.
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), how);
    if (!file) return make_error(os_error_text(errno ? errno : EIO));
    return OwnedFile(file);
}

}  // namespace quorvane::platform
