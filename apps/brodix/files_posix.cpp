// The POSIX side of files.h: scratch files and replaced output, every name resolved once relative to an open
// folder (file_names.h), with the protections of shared folders applied by brodix itself.
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "errors.h"
#include "file_names.h"
#include "files.h"
#include "interrupt_cleanup.h"

namespace brodix {

namespace {

#if defined(O_PATH)
constexpr int folder_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Output to a name that stands for a descriptor: a copy of one of this process's own, else the name opened for
// appending (never truncated).  Null with errno set on failure.
std::FILE *open_descriptor_for_writing(const descriptor_name &d, const std::string &path) {
    if (d.own) return descriptor_stream(d.fd, "wb");
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    std::FILE *f = ::fdopen(fd, "wb");
    if (f == nullptr) ::close(fd);
    return f;
}

// The permissions that the process gives a file it creates.
mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string shared_owner_refusal() {
    return "it belongs to another user in a shared folder (sticky and writable by others); it is not written";
}

}  // namespace

std::FILE *descriptor_stream(int fd, const char *mode) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) return nullptr;
    std::FILE *f = ::fdopen(copy, mode);
    if (f == nullptr) ::close(copy);
    return f;
}

scratch_file::scratch_file(const std::string &dir, const std::string &shown) : shown_(shown) {
    const std::string base = dir.empty() ? std::string(".") : dir;
    folder_ = ::open(base.c_str(), folder_flags);
    if (folder_ < 0) throw failure("cannot write " + shown_ + ": no new file in " + base + ": " + system_reason());
    create_in(base);
}

scratch_file::scratch_file(int folder, const std::string &dir, const std::string &shown) : shown_(shown) {
    folder_ = ::fcntl(folder, F_DUPFD_CLOEXEC, 3);
    if (folder_ < 0) throw failure("cannot write " + shown_ + ": " + system_reason());
    create_in(dir.empty() ? std::string(".") : dir);
}

void scratch_file::create_in(const std::string &dir) {
    std::random_device rd;
    const std::string base = dir.back() == '/' ? dir : dir + '/';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name =
            ".brodix-" + std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(rd()) + ".tmp";
        int fd = -1, error = 0;
        {
            // No interruption between the creation and the registration: the file is removed on one either way.
            const interrupts_held held;
            // 0600 whatever the umask, and never through a link: no one else can open it, whatever the folder.
            fd = ::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
            error = errno;
            if (fd >= 0) {
                ::fchmod(fd, 0600);  // a default access list of the folder may have added to the mode
                stream_ = ::fdopen(fd, "wb");
                error = errno;
                if (stream_ == nullptr) {
                    ::close(fd);
                    ::unlinkat(folder_, name.c_str(), 0);
                } else {
                    slot_ = remember_scratch(folder_, name);
                }
            }
        }
        if (stream_ != nullptr) {
            name_ = name;
            path_ = base + name;
            return;
        }
        errno = error;
        if (fd >= 0 || errno != EEXIST) {
            const std::string reason = system_reason();
            ::close(folder_);
            throw failure("cannot write " + shown_ + ": no new file in " + dir + ": " + reason);
        }
    }
    ::close(folder_);
    throw failure("cannot write " + shown_ + ": no file of a unique name in " + dir);
}

scratch_file::~scratch_file() {
    const interrupts_held held;
    if (stream_ != nullptr) std::fclose(stream_);
    if (!keep_) ::unlinkat(folder_, name_.c_str(), 0);
    forget_scratch(slot_);
    ::close(folder_);
}

void scratch_file::keep() {
    keep_ = true;
    forget_scratch(slot_);
    slot_ = -1;
}

int scratch_file::descriptor() const { return ::fileno(stream_); }

void scratch_file::sync() {
    if (std::fflush(stream_) != 0 || ::fsync(::fileno(stream_)) != 0)
        throw failure("cannot write " + shown_ + ": " + system_reason());
}

void scratch_file::close() {
    std::FILE *f = stream_;
    stream_ = nullptr;
    bool ok = std::fflush(f) == 0;
    std::string reason = ok ? std::string() : system_reason();
    if (ok && ::fsync(::fileno(f)) != 0) ok = false, reason = system_reason();
    if (std::fclose(f) != 0 && ok) ok = false, reason = system_reason();
    if (!ok) throw failure("cannot write " + shown_ + ": " + reason);
}

replacing_output::replacing_output(const std::string &target) : shown_(target), target_(target) {
    if (target == "-") {
        shown_ = "standard output";
        stream_ = stdout;
        return;
    }
    // A descriptor (/dev/stdout, /proc/self/fd/1, a link to one) is a stream: written where it stands, never
    // replaced, even when a regular file lies behind it.
    if (const auto d = descriptor_named(target)) {
        stream_ = open_descriptor_for_writing(*d, target);
        if (stream_ == nullptr) throw failure("cannot open " + target + ": " + system_reason());
        owned_ = true;
        return;
    }
    // The entry that the name stands for, its links followed (a link stays a link: the file at the end of its
    // chain is written, and created when it does not exist yet), each looked at once through its open folder.
    folder_entry e = resolve_for_writing(target, shown_);
    folder_ = e.folder;
    name_ = e.name;
    if (e.exists) {
        // Refused before anything is written.
        if (!may_write_existing(e.folder_info, e.info))
            throw failure("cannot write " + target + ": " + shared_owner_refusal());
        if (!S_ISREG(e.info.st_mode)) {
            // A device, a FIFO or a socket is written in place, if it is still the entry looked at.
            const int fd = ::openat(folder_, name_.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) throw failure("cannot open " + target + ": " + system_reason());
            struct stat now {};
            if (::fstat(fd, &now) != 0 || now.st_dev != e.info.st_dev || now.st_ino != e.info.st_ino) {
                ::close(fd);
                throw failure("cannot open " + target + ": it was replaced while it was opened");
            }
            stream_ = ::fdopen(fd, "wb");
            if (stream_ == nullptr) {
                ::close(fd);
                throw failure("cannot open " + target + ": " + system_reason());
            }
            owned_ = true;
            return;
        }
    }
    const std::string::size_type slash = target.rfind('/');
    file_ = std::make_unique<scratch_file>(
        folder_, slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1), shown_);
}

void replacing_output::commit() {
    if (!file_) {
        commit_stream();
        return;
    }
    file_->sync();
    // The target as it is now, looked at through the same folder: it must still be one that may be written.
    const int fd = file_->descriptor();
    struct stat old {};
    mode_t mode = new_file_mode();
    if (::fstatat(folder_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
        struct stat folder_info {};
        if (::fstat(folder_, &folder_info) != 0) throw failure("cannot replace " + shown_ + ": " + system_reason());
        if (S_ISDIR(old.st_mode)) throw failure("cannot replace " + shown_ + ": " + std::strerror(EISDIR));
        if (S_ISLNK(old.st_mode) || !may_write_existing(folder_info, old))
            throw failure("cannot replace " + shown_ + ": it was replaced while it was being written");
        // Owner and group first (a change of owner clears the set-user-ID and set-group-ID bits), then the mode.
        // Where the system refuses (a user who does not own the file, a group the user is not in), the new file
        // stays the user's, and a set-ID bit that would then name the wrong owner or group is dropped.
        mode = old.st_mode & 07777;
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            mode &= ~static_cast<mode_t>(S_ISUID);
            if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) mode &= ~static_cast<mode_t>(S_ISGID);
        }
    } else if (errno != ENOENT) {
        throw failure("cannot replace " + shown_ + ": " + system_reason());
    }
    // Until the new file has taken the target's place it grants nothing to anyone but its owner, so that it is
    // never more readable than the file it replaces, also when the replacement fails.
    ::fchmod(fd, mode & 0600);
    {
        const interrupts_held held;  // renamed and forgotten in one step: an interruption removes neither
        if (::renameat(file_->folder(), file_->name().c_str(), folder_, name_.c_str()) != 0)
            throw failure("cannot replace " + shown_ + ": " + system_reason());
        file_->keep();
    }
    ::fchmod(fd, mode);
    file_->close();
}

}  // namespace brodix
#endif
