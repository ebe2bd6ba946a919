#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "errors.h"
#include "file_names.h"
#include "interrupt_cleanup.h"

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace brodix {
namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
// errno for a Win32 error, as far as the messages need it.
int errno_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        default:
            return EIO;
    }
}
#endif

// Opens a new file for binary writing, failing when the name exists already.  On Windows the file is shared for
// deletion, so that the console handler can remove it on an interrupt while it is open.
std::FILE *create_new(const std::string &path) {
#if defined(_WIN32)
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = errno_of(GetLastError());
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        DeleteFileA(path.c_str());
        return nullptr;
    }
    std::FILE *f = _fdopen(fd, "wb");
    if (f == nullptr) {
        _close(fd);
        DeleteFileA(path.c_str());
    }
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    std::FILE *f = ::fdopen(fd, "wb");
    if (f == nullptr) {
        ::close(fd);
        ::unlink(path.c_str());
    }
#endif
    return f;
}

#if !defined(_WIN32)
// A stream on a copy of descriptor `fd` of this process: it goes on from the descriptor's position, with its
// flags (an append stays an append).  Null with errno set when the descriptor is not open.
std::FILE *descriptor_stream(int fd, const char *mode) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) return nullptr;
    std::FILE *f = ::fdopen(copy, mode);
    if (f == nullptr) ::close(copy);
    return f;
}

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
#endif

// Opens an existing file that is not regular for writing in place: no creation, no truncation.  Returns null
// with errno set on failure, and null with errno 0 when the name turns out to be a regular file after all.
std::FILE *open_in_place(const std::string &path) {
#if defined(_WIN32)
    return std::fopen(path.c_str(), "wb");
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = 0;
        return nullptr;
    }
    std::FILE *f = ::fdopen(fd, "wb");
    if (f == nullptr) ::close(fd);
    return f;
#endif
}

int process_id() {
#if defined(_WIN32)
    return _getpid();
#else
    return static_cast<int>(::getpid());
#endif
}

char separator() {
#if defined(_WIN32)
    return '\\';
#else
    return '/';
#endif
}

// Renames from over to, replacing a file of that name in one step; failures name `shown`.
void replace_file(const std::string &from, const std::string &to, const std::string &shown) {
#if defined(_WIN32)
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
        throw failure("cannot replace " + shown + ": " +
                      std::system_category().message(static_cast<int>(GetLastError())));
#else
    if (std::rename(from.c_str(), to.c_str()) != 0) throw failure("cannot replace " + shown + ": " + system_reason());
#endif
}

#if defined(_WIN32)
// The permissions of a newly created file.
fs::perms new_file_permissions() { return fs::perms::owner_read | fs::perms::owner_write; }
#endif

}  // namespace

std::string system_reason() { return std::strerror(errno); }

void finish_stdout() {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
        throw failure("cannot write standard output: " + (errno != 0 ? system_reason() : std::string("write error")));
}

file_kind kind_of(const std::string &path) {
#if defined(_WIN32)
    struct _stat64 st {};
    if (_stat64(path.c_str(), &st) != 0) return file_kind::missing;
    if ((st.st_mode & _S_IFMT) == _S_IFREG) return file_kind::regular;
    if ((st.st_mode & _S_IFMT) == _S_IFDIR) return file_kind::directory;
#else
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return file_kind::missing;
    if (S_ISREG(st.st_mode)) return file_kind::regular;
    if (S_ISDIR(st.st_mode)) return file_kind::directory;
#endif
    return file_kind::other;
}

void binary_std_streams() {
#if defined(_WIN32)
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

input_file::input_file(const std::string &path) : name_(path) {
    if (path == "-") {
        stream_ = stdin;
        name_ = "standard input";
        return;
    }
#if !defined(_WIN32)
    // A descriptor of this process is read on from where it stands, as standard input is.
    if (const auto d = descriptor_named(path); d && d->own) {
        stream_ = descriptor_stream(d->fd, "rb");
        if (stream_ == nullptr) throw failure("cannot open " + path + ": " + system_reason());
        owned_ = true;
        return;
    }
#endif
    if (kind_of(path) == file_kind::directory) throw failure("cannot read " + path + ": " + std::strerror(EISDIR));
    stream_ = std::fopen(path.c_str(), "rb");
    if (stream_ == nullptr) throw failure("cannot open " + path + ": " + system_reason());
    owned_ = true;
}

input_file::~input_file() { close(); }

void input_file::close() {
    if (owned_) std::fclose(stream_);
    owned_ = false;
    stream_ = nullptr;
}

std::optional<std::uint64_t> input_file::size() const {
#if defined(_WIN32)
    struct _stat64 st {};
    if (_fstat64(_fileno(stream_), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return std::nullopt;
#else
    struct stat st {};
    if (::fstat(::fileno(stream_), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
#endif
    return static_cast<std::uint64_t>(st.st_size);
}

std::size_t input_file::read(void *buf, std::size_t n) {
    const std::size_t got = std::fread(buf, 1, n, stream_);
    if (got < n && std::ferror(stream_)) throw failure("cannot read " + name_ + ": " + system_reason());
    return got;
}

scratch_file::scratch_file(const std::string &dir, const std::string &shown) : shown_(shown) {
    std::random_device rd;
    std::string base = dir.empty() ? std::string(".") : dir;
    if (base.back() != '/' && base.back() != separator()) base += separator();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate =
            base + ".brodix-" + std::to_string(process_id()) + "-" + std::to_string(rd()) + ".tmp";
        std::error_code ec;
        const fs::path absolute = fs::absolute(candidate, ec);
        const std::string registered = ec ? candidate : absolute.string();
        int error = 0;
        {
            // No interruption between the creation and the registration: the file is removed on one either way.
            const interrupts_held held;
#if defined(_WIN32)
            // The console handler runs beside this thread: the name is registered before the file exists (a file
            // of this process's number and a random one can only be a scratch file left by a process before).
            slot_ = remember_scratch(registered);
            stream_ = create_new(candidate);
            error = errno;
            if (stream_ == nullptr) {
                forget_scratch(slot_);
                slot_ = -1;
            }
#else
            stream_ = create_new(candidate);
            error = errno;
            if (stream_ != nullptr) slot_ = remember_scratch(registered);
#endif
        }
        if (stream_ != nullptr) {
            path_ = candidate;
            return;
        }
        errno = error;
        if (errno != EEXIST)
            throw failure("cannot write " + shown_ + ": no new file in " + base + ": " + system_reason());
    }
    throw failure("cannot write " + shown_ + ": no file of a unique name in " + base);
}

scratch_file::~scratch_file() {
    const interrupts_held held;
    if (stream_ != nullptr) std::fclose(stream_);
    if (!keep_) std::remove(path_.c_str());
    forget_scratch(slot_);
}

void scratch_file::keep() {
    keep_ = true;
    forget_scratch(slot_);
    slot_ = -1;
}

void scratch_file::take_attributes_of(const std::string &original) {
#if defined(_WIN32)
    (void)original;
#else
    const int fd = ::fileno(stream_);
    struct stat st {};
    if (::stat(original.c_str(), &st) != 0) {
        // A new file: the permissions that the process gives a file it creates.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        return;
    }
    // Owner and group first (a change of owner clears the set-user-ID and set-group-ID bits), then the mode.
    // Where the system refuses (a user who does not own the file, a group the user is not in), the new file
    // stays the user's, and a set-ID bit that would then name the wrong owner or group is dropped.
    mode_t mode = st.st_mode & 07777;
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
        mode &= ~static_cast<mode_t>(S_ISUID);
        if (::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) mode &= ~static_cast<mode_t>(S_ISGID);
    }
    ::fchmod(fd, mode);
#endif
}

void scratch_file::write(const void *buf, std::size_t n) {
    if (std::fwrite(buf, 1, n, stream_) != n) throw failure("cannot write " + shown_ + ": " + system_reason());
}

void scratch_file::close() {
    std::FILE *f = stream_;
    stream_ = nullptr;
    bool ok = std::fflush(f) == 0;
    std::string reason = ok ? std::string() : system_reason();
#if defined(_WIN32)
    if (ok && _commit(_fileno(f)) != 0) ok = false, reason = system_reason();
#else
    if (ok && ::fsync(::fileno(f)) != 0) ok = false, reason = system_reason();
#endif
    if (std::fclose(f) != 0 && ok) ok = false, reason = system_reason();
    if (!ok) throw failure("cannot write " + shown_ + ": " + reason);
}

void copy_stdin_to(scratch_file &file) {
    input_file in("-");
    char buf[65536];
    for (;;) {
        const std::size_t n = in.read(buf, sizeof buf);
        if (n == 0) break;
        file.write(buf, n);
    }
    file.close();
}

std::optional<temp_variable> temp_folder_variable() {
#if defined(_WIN32)
    static const char *const names[] = {"TMP", "TEMP"};
#else
    static const char *const names[] = {"TMP", "TEMP", "TMPDIR"};
#endif
    for (const char *name : names) {
        const char *value = std::getenv(name);
        // An empty TMPDIR counts as unset (as for the shells and mktemp); the module takes TMP and TEMP as they are.
        if (value != nullptr && !(*value == '\0' && std::strcmp(name, "TMPDIR") == 0))
            return temp_variable{name, value};
    }
    return std::nullopt;
}

std::string temp_folder() {
    std::string folder;
#if defined(_WIN32)
    std::error_code ec;
    const fs::path p = fs::temp_directory_path(ec);
    if (ec) throw failure("no temporary folder: " + ec.message());
    folder = p.string();
#else
    // As mktemp and the shells: TMPDIR, else /tmp.
    const char *variable = std::getenv("TMPDIR");
    if (variable != nullptr && *variable == '\0') variable = nullptr;
    folder = variable != nullptr ? variable : "/tmp";
    if (kind_of(folder) != file_kind::directory) {
        const std::string reason = kind_of(folder) == file_kind::missing ? system_reason() : std::strerror(ENOTDIR);
        throw failure("no temporary folder: " + (variable != nullptr ? "TMPDIR names \"" + folder + "\"" : folder) +
                      ": " + reason);
    }
#endif
    // Without a trailing separator, as a folder is named on the command line.
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == separator()) &&
           folder[folder.size() - 2] != ':')
        folder.pop_back();
    return folder;
}

replacing_output::replacing_output(const std::string &target) : shown_(target), target_(target) {
    if (target == "-") {
        shown_ = "standard output";
        stream_ = stdout;
        return;
    }
#if !defined(_WIN32)
    // A descriptor (/dev/stdout, /proc/self/fd/1, a link to one) is a stream: written where it stands, never
    // replaced, even when a regular file lies behind it.
    if (const auto d = descriptor_named(target)) {
        stream_ = open_descriptor_for_writing(*d, target);
        if (stream_ == nullptr) throw failure("cannot open " + target + ": " + system_reason());
        owned_ = true;
        return;
    }
#endif
    // A symbolic link stays a link: the file at the end of its chain is written, and created when it does not
    // exist yet (a dangling link).
    target_ = link_chain_end(target);
    const file_kind kind = kind_of(target_);
    if (kind == file_kind::directory) throw failure("cannot write " + target + ": " + std::strerror(EISDIR));
    if (kind == file_kind::other) {
        stream_ = open_in_place(target_);
        if (stream_ != nullptr) {
            owned_ = true;
            return;
        }
        if (errno != 0) throw failure("cannot open " + target + ": " + system_reason());
        // It became a regular file since it was looked at: it is replaced as one.
    }
    const fs::path parent = fs::path(target_).parent_path();
    file_ = std::make_unique<scratch_file>(parent.empty() ? std::string(".") : parent.string(), shown_);
}

replacing_output::~replacing_output() {
    if (owned_ && stream_ != nullptr) std::fclose(stream_);
}

void replacing_output::write(const void *buf, std::size_t n) {
    if (file_) {
        file_->write(buf, n);
    } else if (std::fwrite(buf, 1, n, stream_) != n) {
        throw failure("cannot write " + shown_ + ": " + system_reason());
    }
}

void replacing_output::commit() {
    if (!file_) {
        bool ok = std::fflush(stream_) == 0;
        std::string reason = ok ? std::string() : system_reason();
        if (owned_) {
            owned_ = false;
            if (std::fclose(stream_) != 0 && ok) ok = false, reason = system_reason();
            stream_ = nullptr;
        }
        if (!ok) throw failure("cannot write " + shown_ + ": " + reason);
        return;
    }
    // The replacement keeps the owner, group and mode of the file it replaces, where the system allows.
    file_->take_attributes_of(target_);
    file_->close();
#if defined(_WIN32)
    std::error_code ec;
    const fs::file_status old = fs::status(target_, ec);
    if (!ec && fs::exists(old))
        fs::permissions(file_->path(), old.permissions(), ec);
    else
        fs::permissions(file_->path(), new_file_permissions(), ec);
#endif
    replace_file(file_->path(), target_, shown_);
    file_->keep();
}

}  // namespace brodix
