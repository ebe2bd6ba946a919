#include "file_names.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "errors.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace brodix {
namespace fs = std::filesystem;

namespace {

#if !defined(_WIN32)
// The system stops following links after 40; so does brodix.
constexpr int max_links = 40;

// The folder that `p` lies in, with its links followed; empty when it cannot be found.
fs::path folder_of(const fs::path &p) {
    std::error_code ec;
    const fs::path parent = p.parent_path();
    fs::path folder = fs::canonical(parent.empty() ? fs::path(".") : parent, ec);
    return ec ? fs::path() : folder;
}

bool all_digits(std::string_view s) {
    if (s.empty() || s.size() > 9) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The descriptor that the name `file` in the (canonical) folder `folder` stands for, by the name alone.
std::optional<descriptor_name> descriptor_in(const fs::path &folder, const std::string &file) {
    const std::string dir = folder.generic_string();
    if (dir == "/dev") {
        if (file == "stdin") return descriptor_name{0, true};
        if (file == "stdout") return descriptor_name{1, true};
        if (file == "stderr") return descriptor_name{2, true};
    }
    if (!all_digits(file)) return std::nullopt;
    const int fd = std::atoi(file.c_str());
    if (dir == "/dev/fd") return descriptor_name{fd, true};  // where /dev/fd is a folder of its own
    // /proc/PID/fd or /proc/PID/task/TID/fd (/proc/self and /proc/thread-self are links to these).
    const std::string_view proc = "/proc/";
    if (dir.compare(0, proc.size(), proc) != 0) return std::nullopt;
    std::string_view rest = std::string_view(dir).substr(proc.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos || !all_digits(rest.substr(0, slash))) return std::nullopt;
    const long pid = std::atol(std::string(rest.substr(0, slash)).c_str());
    rest = rest.substr(slash);
    if (rest.compare(0, 6, "/task/") == 0) {
        rest = rest.substr(6);
        const std::size_t next = rest.find('/');
        if (next == std::string_view::npos || !all_digits(rest.substr(0, next))) return std::nullopt;
        rest = rest.substr(next);
    }
    if (rest != "/fd") return std::nullopt;
    return descriptor_name{fd, pid == static_cast<long>(::getpid())};
}
#endif

}  // namespace

std::optional<descriptor_name> descriptor_named(const std::string &path) {
#if defined(_WIN32)
    (void)path;
    return std::nullopt;
#else
    fs::path p = path;
    for (int step = 0; step <= max_links; ++step) {
        const fs::path folder = folder_of(p);
        if (folder.empty()) return std::nullopt;
        if (const auto d = descriptor_in(folder, p.filename().string())) return d;
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return std::nullopt;
        // A link that may not be followed is no descriptor's name (writing then refuses it).
        struct stat folder_info {
        }, link_info{};
        if (::stat(folder.c_str(), &folder_info) != 0 || ::lstat(p.c_str(), &link_info) != 0 ||
            !may_follow_link(folder_info, link_info))
            return std::nullopt;
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) return std::nullopt;
        p = target.is_absolute() ? target : folder / target;
    }
    return std::nullopt;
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
