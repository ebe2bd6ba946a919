// The POSIX side of files.h: scratch files and replaced output, every name resolved once relative to an open
// folder (file_names.h), with the protections of shared folders applied by brodix itself.
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "errors.h"
#include "files/file_names.h"
#include "files/files.h"
#include "files/interrupt_cleanup.h"

namespace brodix {

namespace {

#if defined(O_PATH)
constexpr int folder_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Output to a name that ends in a link of the process file system: a copy of one of this process's own
// descriptors, else the object that the kernel reaches through the link, opened for appending (never truncated),
// if it is still the object looked at.  Null with errno set on failure.
std::FILE *open_kernel_link_for_writing(const folder_entry &e) {
    if (e.descriptor && e.descriptor->own) return descriptor_stream(e.descriptor->fd, "wb");
    const int fd = ::openat(e.folder, e.name.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat now {};
    if (::fstat(fd, &now) != 0 || now.st_dev != e.info.st_dev || now.st_ino != e.info.st_ino) {
        ::close(fd);
        errno = ESTALE;
        return nullptr;
    }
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

std::string unique_scratch_name() {
    static std::random_device rd;
    return ".brodix-" + std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(rd()) + ".tmp";
}

#if defined(__linux__)
constexpr const char *access_list_attribute = "system.posix_acl_access";

// The names of a file's extended attributes (those the caller may see); empty where its file system keeps none.
// Throws the system's reason.
std::vector<std::string> attribute_names(int fd) {
    std::vector<char> buf;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            if (errno == ENOTSUP) return {};
            throw failure(system_reason());
        }
        buf.resize(static_cast<std::size_t>(size) + 1);
        const ssize_t n = ::flistxattr(fd, buf.data(), buf.size());
        if (n < 0 && errno == ERANGE) continue;  // grown in the meantime
        if (n < 0) throw failure(system_reason());
        std::vector<std::string> names;
        for (std::size_t at = 0; at < static_cast<std::size_t>(n);) {
            const std::string name(buf.data() + at);
            at += name.size() + 1;
            if (!name.empty()) names.push_back(name);
        }
        return names;
    }
}

// The value of an extended attribute, or nullopt where the file has none of that name.  Throws the system's
// reason.
std::optional<std::vector<char>> attribute_value(int fd, const std::string &name) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0) {
            if (errno == ENODATA || errno == ENOTSUP) return std::nullopt;
            throw failure(system_reason());
        }
        std::vector<char> value(static_cast<std::size_t>(size) + 1);
        const ssize_t n = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (n < 0 && errno == ERANGE) continue;
        if (n < 0) throw failure(system_reason());
        value.resize(static_cast<std::size_t>(n));
        return value;
    }
}

// An access list as the kernel stores it: a 4-byte version, then entries of a 2-byte tag, 2-byte permissions and
// a 4-byte id, little-endian.  The permissions of the owning group's entry are taken away (for a file whose
// group could not be kept: that entry would grant them to another group).
void deny_owning_group(std::vector<char> &list) {
    constexpr std::size_t header = 4, entry = 8;
    constexpr unsigned owning_group_tag = 0x04;
    for (std::size_t at = header; at + entry <= list.size(); at += entry) {
        const unsigned tag = static_cast<unsigned char>(list[at]) | static_cast<unsigned char>(list[at + 1]) << 8;
        if (tag == owning_group_tag) list[at + 2] = list[at + 3] = 0;
    }
}
#endif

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

scratch_file::scratch_file(int folder, const std::string &dir, const std::string &shown, unsigned mode)
    : shown_(shown) {
    folder_ = ::fcntl(folder, F_DUPFD_CLOEXEC, 3);
    if (folder_ < 0) throw failure("cannot write " + shown_ + ": " + system_reason());
    if (!create_unnamed(mode)) create_in(dir.empty() ? std::string(".") : dir);
}

bool scratch_file::create_unnamed(unsigned mode) {
#if defined(O_TMPFILE)
    const int fd = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_NOCTTY | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) {
        // The file systems without unnamed files (and kernels without them) say so in one of these ways.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT) return false;
        const std::string reason = system_reason();
        ::close(folder_);
        throw failure("cannot write " + shown_ + ": no new file in its folder: " + reason);
    }
    // It gets its name through the process's own descriptor link; without that (no process file system), a
    // named file is made instead.
    struct stat own {
    }, through_link{};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    if (::fstat(fd, &own) != 0 || ::stat(link.c_str(), &through_link) != 0 || own.st_dev != through_link.st_dev ||
        own.st_ino != through_link.st_ino) {
        ::close(fd);
        return false;
    }
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
        const std::string reason = system_reason();
        ::close(fd);
        ::close(folder_);
        throw failure("cannot write " + shown_ + ": " + reason);
    }
    return true;
#else
    (void)mode;
    return false;
#endif
}

void scratch_file::create_in(const std::string &dir) {
    const std::string base = dir.back() == '/' ? dir : dir + '/';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = unique_scratch_name();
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
    if (!keep_ && !name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
    forget_scratch(slot_);
    ::close(folder_);
}

int scratch_file::descriptor() const { return ::fileno(stream_); }

void scratch_file::sync() {
    if (std::fflush(stream_) != 0 || ::fsync(::fileno(stream_)) != 0)
        throw failure("cannot write " + shown_ + ": " + system_reason());
}

void replacing_output::open_target(const std::string &target) {
    // The entry that the name stands for, its links followed (a link stays a link: the file at the end of its
    // chain is written, and created when it does not exist yet), each looked at once through its open folder.
    folder_entry e = resolve_for_writing(target, shown_);
    folder_ = e.folder;
    name_ = e.name;
    // A descriptor (/dev/stdout, /proc/self/fd/1, a link to one) or another object of the process file system is
    // a stream: written where it stands, never replaced, even when a regular file lies behind it.
    if (e.kernel_link) {
        stream_ = open_kernel_link_for_writing(e);
        if (stream_ == nullptr) throw failure("cannot open " + target + ": " + system_reason());
        owned_ = true;
        return;
    }
    struct stat old {};
    if (e.exists) {
        // Refused before anything is written.
        if (!may_write_existing(e.folder_info, e.info))
            throw failure("cannot write " + target + ": " + shared_owner_refusal());
        // A regular file too is opened for writing, if it is still the entry looked at: the system's answer for
        // the caller decides whether it may be written (its mode, its access list, a read-only mount, an
        // immutable file), as for any program that writes it.  A regular file is not changed through it.
        const int flags = O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC | (S_ISREG(e.info.st_mode) ? O_NONBLOCK : 0);
        const int fd = ::openat(folder_, name_.c_str(), flags);
        if (fd < 0) throw failure("cannot write " + target + ": " + system_reason());
        if (::fstat(fd, &old) != 0 || old.st_dev != e.info.st_dev || old.st_ino != e.info.st_ino) {
            ::close(fd);
            throw failure("cannot open " + target + ": it was replaced while it was opened");
        }
        if (!S_ISREG(old.st_mode)) {
            // A device, a FIFO or a socket is written in place.
            stream_ = ::fdopen(fd, "wb");
            if (stream_ == nullptr) {
                ::close(fd);
                throw failure("cannot open " + target + ": " + system_reason());
            }
            owned_ = true;
            return;
        }
        old_ = fd;
        old_id_.dev = old.st_dev;
        old_id_.ino = old.st_ino;
    }
    const std::string::size_type slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    if (old_ < 0) {
        // A new file is created as any new file of the folder is; unnamed, nobody can open it meanwhile.
        file_ = std::make_unique<scratch_file>(folder_, dir, shown_, 0666);
        struct stat made {};
        if (::fstat(file_->descriptor(), &made) != 0) throw failure("cannot write " + shown_ + ": " + system_reason());
        mode_ = made.st_mode & 07777;  // a named one keeps 0600 until it has a name of its own
        return;
    }
    // Created owner-only; the old file's protections are given to it before anything is written.
    file_ = std::make_unique<scratch_file>(folder_, dir, shown_, 0600);
    protect_like_old(file_->descriptor(), old);
}

void replacing_output::protect_like_old(int fd, const struct stat &old) {
    const auto refuse = [&](const std::string &why) {
        return failure("cannot write " + shown_ + ": " + why + "; it is not replaced");
    };
#if defined(__linux__)
    // An access list that the new file inherited from the folder's default list is not the old file's.
    if (::fremovexattr(fd, access_list_attribute) != 0 && errno != ENODATA && errno != ENOTSUP)
        throw refuse("the folder's default access list cannot be taken off the new file: " + system_reason());
#endif
    // Owner and group first (a change of owner clears the set-user-ID and set-group-ID bits), then the mode,
    // then the access list (a change of mode rewrites the list's mask).  Where the system does not let the
    // caller give the old owner or group (a user who does not own the file, a group that the user is not in),
    // the new file stays the caller's, or takes the caller's or the folder's group, and what the old mode granted
    // to the old owner's set-ID or to the old group is not granted to the new one.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    struct stat now {};
    if (::fstat(fd, &now) != 0) throw refuse(system_reason());
    const bool owner_kept = now.st_uid == old.st_uid, group_kept = now.st_gid == old.st_gid;
    mode_t mode = old.st_mode & 07777;
    if (!owner_kept) mode &= ~static_cast<mode_t>(S_ISUID);
    if (!group_kept) mode &= ~static_cast<mode_t>(S_ISGID | S_IRWXG);
    if (::fchmod(fd, mode) != 0) throw refuse("its mode cannot be given to the new file: " + system_reason());
#if defined(__linux__)
    // Every extended attribute, the access list among them, as the old file has it.  File capabilities are
    // left behind: the kernel takes them off any file that is written.
    try {
        for (const std::string &name : attribute_names(old_)) {
            if (name == "security.capability") continue;
            auto value = attribute_value(old_, name);
            if (!value) continue;  // gone meanwhile
            if (name == access_list_attribute && !group_kept) deny_owning_group(*value);
            if (attribute_value(fd, name) == value) continue;  // given by the system already
            if (::fsetxattr(fd, name.c_str(), value->data(), value->size(), 0) != 0)
                throw refuse("its extended attribute \"" + name +
                             "\" cannot be carried over to the new file: " + system_reason());
        }
    } catch (const failure &f) {
        const std::string what = f.what();
        if (what.rfind("cannot write ", 0) == 0) throw;
        throw refuse("its extended attributes cannot be read: " + what);
    }
#endif
    if (::fstat(fd, &now) != 0) throw refuse(system_reason());
    mode_ = now.st_mode & 07777;
}

void replacing_output::name_new_file() {
    const int fd = file_->descriptor();
    if (!file_->unnamed()) {
        const interrupts_held held;  // renamed and forgotten in one step: an interruption removes neither
        if (::renameat(file_->folder(), file_->name().c_str(), folder_, name_.c_str()) != 0)
            throw failure("cannot replace " + shown_ + ": " + system_reason());
        file_->keep();
        return;
    }
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    if (old_ < 0) {
        // A new file takes its name in one step, and only where no entry has that name meanwhile.
        if (::linkat(AT_FDCWD, link.c_str(), folder_, name_.c_str(), AT_SYMLINK_FOLLOW) != 0)
            throw failure(
                "cannot write " + shown_ + ": " +
                (errno == EEXIST ? std::string("it was created while it was being written") : system_reason()));
        return;
    }
    // Over an existing file: a name of its own first, then renamed over the old one.  The signals are held back
    // in between, and the name is removed on any failure.
    const interrupts_held held;
    std::string name;
    for (int attempt = 0;; ++attempt) {
        name = unique_scratch_name();
        if (::linkat(AT_FDCWD, link.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
        if (errno != EEXIST || attempt == 100) throw failure("cannot replace " + shown_ + ": " + system_reason());
    }
    const int slot = remember_scratch(folder_, name);
    if (::renameat(folder_, name.c_str(), folder_, name_.c_str()) != 0) {
        const std::string reason = system_reason();
        ::unlinkat(folder_, name.c_str(), 0);
        forget_scratch(slot);
        throw failure("cannot replace " + shown_ + ": " + reason);
    }
    forget_scratch(slot);
}

void replacing_output::commit_file() {
    file_->sync();
    const int fd = file_->descriptor();
    // The target as it is now, looked at through the same folder: still the file that was looked at first (whose
    // protections the new file has), or still no file.
    struct stat now {};
    const bool exists = ::fstatat(folder_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) throw failure("cannot replace " + shown_ + ": " + system_reason());
    if (exists != (old_ >= 0) || (exists && (now.st_dev != old_id_.dev || now.st_ino != old_id_.ino)))
        throw failure("cannot replace " + shown_ + ": it was replaced while it was being written");
    // Writing takes the set-user-ID and set-group-ID bits off a file (for a caller without the privilege to
    // keep them): they are given back before the file takes its name.
    struct stat written {};
    if (::fstat(fd, &written) != 0) throw failure("cannot replace " + shown_ + ": " + system_reason());
    if ((written.st_mode & 07777) != mode_) ::fchmod(fd, mode_);
    const bool named_new = old_ < 0 && !file_->unnamed();
    name_new_file();
    // A named new file grants nothing beyond its owner until it has its name; then it has the mode of any new
    // file of the process.
    if (named_new) ::fchmod(fd, new_file_mode());
    // The folder's new entry to the disk as well, so that a power failure cannot bring the old file back.
    const int folder = ::openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        const bool synced = ::fsync(folder) == 0 || errno == EINVAL || errno == EROFS;
        const std::string reason = synced ? std::string() : system_reason();
        ::close(folder);
        if (!synced)
            throw failure("cannot write " + shown_ +
                          ": it was replaced, but its folder could not be written to the "
                          "disk: " +
                          reason);
    }
    file_->close();
}

}  // namespace brodix
#endif
