#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "errors.h"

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

std::string why() { return std::strerror(errno); }

// Opens a new file for binary writing, failing when the name exists already.
std::FILE *create_new(const std::string &path) {
#if defined(_WIN32)
    const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE *f = _fdopen(fd, "wb");
    if (f == nullptr) _close(fd);
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    std::FILE *f = ::fdopen(fd, "wb");
    if (f == nullptr) ::close(fd);
#endif
    return f;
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

// Renames from over to, replacing a file of that name in one step.
void replace_file(const std::string &from, const std::string &to) {
#if defined(_WIN32)
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
        throw failure("cannot replace " + to + ": " + std::system_category().message(static_cast<int>(GetLastError())));
#else
    if (std::rename(from.c_str(), to.c_str()) != 0) throw failure("cannot replace " + to + ": " + why());
#endif
}

// The permissions of a newly created file: read and write for all, less the process's file-creation mask.
fs::perms new_file_permissions() {
#if defined(_WIN32)
    return fs::perms::owner_read | fs::perms::owner_write;
#else
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<fs::perms>(0666 & ~mask);
#endif
}

}  // namespace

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
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw failure("cannot read " + path + ": it is a directory");
    stream_ = std::fopen(path.c_str(), "rb");
    if (stream_ == nullptr) throw failure("cannot open " + path + ": " + why());
    owned_ = true;
}

input_file::~input_file() { close(); }

void input_file::close() {
    if (owned_) std::fclose(stream_);
    owned_ = false;
    stream_ = nullptr;
}

std::size_t input_file::read(void *buf, std::size_t n) {
    const std::size_t got = std::fread(buf, 1, n, stream_);
    if (got < n && std::ferror(stream_)) throw failure("cannot read " + name_ + ": " + why());
    return got;
}

scratch_file::scratch_file(const std::string &dir) {
    std::random_device rd;
    std::string base = dir.empty() ? std::string(".") : dir;
    if (base.back() != '/' && base.back() != separator()) base += separator();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate =
            base + ".brodix-" + std::to_string(process_id()) + "-" + std::to_string(rd()) + ".tmp";
        stream_ = create_new(candidate);
        if (stream_ != nullptr) {
            path_ = candidate;
            return;
        }
        if (errno != EEXIST) throw failure("cannot create a file in " + base + ": " + why());
    }
    throw failure("cannot create a file of a unique name in " + base);
}

scratch_file::~scratch_file() {
    if (stream_ != nullptr) std::fclose(stream_);
    if (!keep_) std::remove(path_.c_str());
}

void scratch_file::write(const void *buf, std::size_t n) {
    if (std::fwrite(buf, 1, n, stream_) != n) throw failure("cannot write " + path_ + ": " + why());
}

void scratch_file::close() {
    std::FILE *f = stream_;
    stream_ = nullptr;
    bool ok = std::fflush(f) == 0;
    std::string reason = ok ? std::string() : why();
#if defined(_WIN32)
    if (ok && _commit(_fileno(f)) != 0) ok = false, reason = why();
#else
    if (ok && ::fsync(::fileno(f)) != 0) ok = false, reason = why();
#endif
    if (std::fclose(f) != 0 && ok) ok = false, reason = why();
    if (!ok) throw failure("cannot write " + path_ + ": " + reason);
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

std::string temp_folder() {
    std::error_code ec;
    const fs::path p = fs::temp_directory_path(ec);
    if (ec) throw failure("no temporary folder: " + ec.message());
    // Without a trailing separator, as a folder is named on the command line.
    std::string folder = p.string();
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == separator()) &&
           folder[folder.size() - 2] != ':')
        folder.pop_back();
    return folder;
}

replacing_output::replacing_output(const std::string &target) : target_(target) {
    if (target == "-") return;
    std::error_code ec;
    if (fs::is_directory(target, ec)) throw failure("cannot write " + target + ": it is a directory");
    // A symbolic link stays a link: the file it points to is replaced.
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::canonical(target, ec);
        if (!ec) target_ = resolved.string();
    }
    const fs::path parent = fs::path(target_).parent_path();
    file_ = std::make_unique<scratch_file>(parent.empty() ? std::string(".") : parent.string());
}

void replacing_output::write(const void *buf, std::size_t n) {
    if (!file_) {
        if (std::fwrite(buf, 1, n, stdout) != n) throw failure("cannot write standard output: " + why());
        return;
    }
    file_->write(buf, n);
}

void replacing_output::commit() {
    if (!file_) {
        if (std::fflush(stdout) != 0) throw failure("cannot write standard output: " + why());
        return;
    }
    file_->close();
    std::error_code ec;
    // A replaced file keeps its permissions.
    const fs::file_status old = fs::status(target_, ec);
    if (!ec && fs::exists(old))
        fs::permissions(file_->path(), old.permissions(), ec);
    else
        fs::permissions(file_->path(), new_file_permissions(), ec);
    replace_file(file_->path(), target_);
    file_->keep();
}

}  // namespace brodix
