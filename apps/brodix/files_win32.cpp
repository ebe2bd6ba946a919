// The Windows side of files.h: scratch files and replaced output through the runtime's names.
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "errors.h"
#include "file_names.h"
#include "files.h"
#include "interrupt_cleanup.h"

namespace brodix {
namespace fs = std::filesystem;

namespace {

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

// Opens a new file for binary writing, failing when the name exists already.  The file is shared for deletion,
// so that the console handler can remove it on an interrupt while it is open.
std::FILE *create_new(const std::string &path) {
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
    return f;
}

// Renames from over to, replacing a file of that name in one step; failures name `shown`.
void replace_file(const std::string &from, const std::string &to, const std::string &shown) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
        throw failure("cannot replace " + shown + ": " +
                      std::system_category().message(static_cast<int>(GetLastError())));
}

// The permissions of a newly created file.
fs::perms new_file_permissions() { return fs::perms::owner_read | fs::perms::owner_write; }

}  // namespace

scratch_file::scratch_file(const std::string &dir, const std::string &shown) : shown_(shown) {
    std::random_device rd;
    std::string base = dir.empty() ? std::string(".") : dir;
    if (base.back() != '/' && base.back() != '\\') base += '\\';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate =
            base + ".brodix-" + std::to_string(_getpid()) + "-" + std::to_string(rd()) + ".tmp";
        std::error_code ec;
        const fs::path absolute = fs::absolute(candidate, ec);
        const std::string registered = ec ? candidate : absolute.string();
        int error = 0;
        {
            // No interruption between the creation and the registration: the file is removed on one either way.
            const interrupts_held held;
            // The console handler runs beside this thread: the name is registered before the file exists (a file
            // of this process's number and a random one can only be a scratch file left by a process before).
            slot_ = remember_scratch(registered);
            stream_ = create_new(candidate);
            error = errno;
            if (stream_ == nullptr) {
                forget_scratch(slot_);
                slot_ = -1;
            }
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

void scratch_file::take_attributes_of(const std::string &original) { (void)original; }

void scratch_file::close() {
    std::FILE *f = stream_;
    stream_ = nullptr;
    bool ok = std::fflush(f) == 0;
    std::string reason = ok ? std::string() : system_reason();
    if (ok && _commit(_fileno(f)) != 0) ok = false, reason = system_reason();
    if (std::fclose(f) != 0 && ok) ok = false, reason = system_reason();
    if (!ok) throw failure("cannot write " + shown_ + ": " + reason);
}

replacing_output::replacing_output(const std::string &target) : shown_(target), target_(target) {
    if (target == "-") {
        shown_ = "standard output";
        stream_ = stdout;
        return;
    }
    // A symbolic link stays a link: the file at the end of its chain is written, and created when it does not
    // exist yet (a dangling link).
    target_ = link_chain_end(target);
    const file_kind kind = kind_of(target_);
    if (kind == file_kind::directory) throw failure("cannot write " + target + ": " + std::strerror(EISDIR));
    if (kind == file_kind::other) {
        stream_ = std::fopen(target_.c_str(), "wb");
        if (stream_ != nullptr) {
            owned_ = true;
            return;
        }
        if (errno != 0) throw failure("cannot open " + target + ": " + system_reason());
    }
    const fs::path parent = fs::path(target_).parent_path();
    file_ = std::make_unique<scratch_file>(parent.empty() ? std::string(".") : parent.string(), shown_);
}

void replacing_output::commit() {
    if (!file_) {
        commit_stream();
        return;
    }
    file_->take_attributes_of(target_);
    file_->close();
    std::error_code ec;
    const fs::file_status old = fs::status(target_, ec);
    if (!ec && fs::exists(old))
        fs::permissions(file_->path(), old.permissions(), ec);
    else
        fs::permissions(file_->path(), new_file_permissions(), ec);
    replace_file(file_->path(), target_, shown_);
    file_->keep();
}

}  // namespace brodix
#endif
