#include "files/file_names.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string_view>

#include "errors.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif
#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace brodix {

#if !defined(_WIN32)
namespace {

// The system stops following links after 40; so does brodix.
constexpr int max_links = 40;

}  // namespace
#endif

#if !defined(_WIN32)
namespace {

// The entry that `path` stands for by the walk for writing, or nullopt where the walk fails (opening the name
// then says why).
std::optional<folder_entry> looked_up(const std::string &path) {
    try {
        folder_entry e = resolve_for_writing(path, path);
        ::close(e.folder);
        e.folder = -1;
        return e;
    } catch (const failure &) {
        return std::nullopt;
    }
}

}  // namespace
#endif

std::optional<descriptor_name> descriptor_named(const std::string &path) {
#if defined(_WIN32)
    (void)path;
    return std::nullopt;
#else
    // A link that may not be followed is no descriptor's name (writing then refuses it).
    const auto e = looked_up(path);
    return e ? e->descriptor : std::nullopt;
#endif
}

bool ends_in_kernel_link(const std::string &path) {
#if defined(_WIN32)
    (void)path;
    return false;
#else
    const auto e = looked_up(path);
    return e && e->kernel_link;
#endif
}

#if !defined(_WIN32)
namespace {

#if defined(O_PATH)
constexpr int folder_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;  // reaches a folder that can be searched only
#else
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

bool sticky(const struct stat &folder) { return (folder.st_mode & S_ISVTX) != 0; }

// The entry belongs to the caller or to the folder's owner.
bool trusted(const struct stat &folder, const struct stat &entry) {
    return entry.st_uid == ::geteuid() || entry.st_uid == folder.st_uid;
}

// The parts of a name between its slashes, without the empty ones and "."; but a name that ends in a slash or in
// "/." ends in a part "." after its last, so that the entry before it must be a folder, as the system requires.
void push_parts(std::deque<std::string> &parts, const std::string &path) {
    std::deque<std::string> front;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        const std::string part = path.substr(at, slash - at);
        if (!part.empty() && part != ".") front.push_back(part);
        at = slash + 1;
    }
    const bool folder_only = path.size() > 1 && (path.back() == '/' || path.ends_with("/."));
    if (folder_only && !front.empty()) front.push_back(".");
    parts.insert(parts.begin(), front.begin(), front.end());
}

// The target of the link `name` in `folder`; empty with errno set on failure.
std::string read_link_at(int folder, const std::string &name) {
    std::string buf(256, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(folder, name.c_str(), buf.data(), buf.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < buf.size()) {
            buf.resize(static_cast<std::size_t>(n));
            if (buf.empty()) errno = ENOENT;
            return buf;
        }
        buf.resize(buf.size() * 2);
    }
}

#if defined(__linux__)
bool all_digits(std::string_view s) {
    if (s.empty() || s.size() > 9) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The folder lies on the process file system, whose links lead to objects that their text need not name.
bool on_process_file_system(int folder) {
    struct statfs info {};
    return ::fstatfs(folder, &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

// The folder is this process's own folder of descriptors (its links are the process's own descriptors).
bool own_descriptor_folder(const struct stat &folder) {
    for (const char *own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
        struct stat info {};
        if (::stat(own, &info) == 0 && info.st_dev == folder.st_dev && info.st_ino == folder.st_ino) return true;
    }
    return false;
}
#endif

// An open folder that closes itself unless released.
class open_folder {
public:
    explicit open_folder(int fd = -1) : fd_(fd) {}
    open_folder(const open_folder &) = delete;
    open_folder &operator=(const open_folder &) = delete;
    ~open_folder() { reset(-1); }
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

}  // namespace

bool may_follow_link(const struct stat &folder, const struct stat &link) {
    return !(sticky(folder) && (folder.st_mode & S_IWOTH) != 0) || trusted(folder, link);
}

bool may_write_existing(const struct stat &folder, const struct stat &file) {
    return !(sticky(folder) && (folder.st_mode & (S_IWOTH | S_IWGRP)) != 0) || trusted(folder, file);
}

folder_entry resolve_for_writing(const std::string &path, const std::string &shown) {
    const auto fail = [&](const std::string &why) -> failure { return failure("cannot write " + shown + ": " + why); };
    std::deque<std::string> parts;
    push_parts(parts, path);
    open_folder folder(::open(!path.empty() && path[0] == '/' ? "/" : ".", folder_flags));
    folder_entry e;
    if (folder.get() < 0 || ::fstat(folder.get(), &e.folder_info) != 0) throw fail(std::strerror(errno));
    int links = 0;
    for (;;) {
        if (parts.empty()) throw fail(std::strerror(EISDIR));
        const std::string part = parts.front();
        parts.pop_front();
        struct stat info {};
        const bool exists = ::fstatat(folder.get(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        if (!exists && (errno != ENOENT || !parts.empty())) throw fail(std::strerror(errno));
        if (exists && S_ISLNK(info.st_mode)) {
            if (!may_follow_link(e.folder_info, info))
                throw fail("\"" + part +
                           "\" is a symbolic link of another user in a shared folder (sticky and writable by others); "
                           "it is not followed");
            if (++links > max_links) throw fail(std::strerror(ELOOP));
#if defined(__linux__)
            if (on_process_file_system(folder.get())) {
                // Followed by the kernel itself, from the folder where it was looked at.
                if (parts.empty()) {
                    struct stat object {};
                    if (::fstatat(folder.get(), part.c_str(), &object, 0) != 0) throw fail(std::strerror(errno));
                    if (S_ISDIR(object.st_mode)) throw fail(std::strerror(EISDIR));
                    e.name = part;
                    e.exists = true;
                    e.info = object;
                    e.kernel_link = true;
                    if (all_digits(part))
                        e.descriptor = descriptor_name{std::atoi(part.c_str()), own_descriptor_folder(e.folder_info)};
                    e.folder = folder.release();
                    return e;
                }
                folder.reset(::openat(folder.get(), part.c_str(), folder_flags));
                if (folder.get() < 0 || ::fstat(folder.get(), &e.folder_info) != 0) throw fail(std::strerror(errno));
                continue;
            }
#endif
            const std::string target = read_link_at(folder.get(), part);
            if (target.empty()) throw fail(std::strerror(errno));
            if (target[0] == '/') {
                folder.reset(::open("/", folder_flags));
                if (folder.get() < 0 || ::fstat(folder.get(), &e.folder_info) != 0) throw fail(std::strerror(errno));
            }
            push_parts(parts, target);
            continue;
        }
        if (parts.empty()) {
            if (exists && S_ISDIR(info.st_mode)) throw fail(std::strerror(EISDIR));
            e.name = part;
            e.exists = exists;
            if (exists) e.info = info;
            e.folder = folder.release();
            return e;
        }
        // A folder on the way, opened only as the folder just looked at: a link put in its place is not followed.
        folder.reset(::openat(folder.get(), part.c_str(), folder_flags | O_NOFOLLOW));
        if (folder.get() < 0 || ::fstat(folder.get(), &e.folder_info) != 0)
            throw fail(errno == ELOOP ? std::strerror(ENOTDIR) : std::strerror(errno));
    }
}
#endif

}  // namespace brodix
