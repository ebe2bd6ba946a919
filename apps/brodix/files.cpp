// The portable part of files.h; scratch files and replaced output are in files_posix.cpp and files_win32.cpp.
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "errors.h"
#include "file_names.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace brodix {
namespace fs = std::filesystem;

namespace {

char separator() {
#if defined(_WIN32)
    return '\\';
#else
    return '/';
#endif
}

}  // namespace

std::string system_reason() { return std::strerror(errno); }

// Flushing here brings out errors that buffering has hidden so far. An earlier write may have set
// the stream's error flag while this flush succeeds; errno then stays 0 and the message falls back
// to "write error".
void finish_stdout() {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
        throw failure("cannot write standard output: " + (errno != 0 ? system_reason() : std::string("write error")));
}

// Follows symbolic links, so a link to a folder is a directory and a dangling link is missing.
// Every failure of stat counts as missing, a denied search too; errno still holds the cause, which
// temp_folder() reports.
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

// Windows would otherwise translate line ends and take Ctrl-Z in the input as its end.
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
    // On POSIX systems fopen can open a folder for reading and fail only at the first read, so it
    // is refused here.
    if (kind_of(path) == file_kind::directory) throw failure("cannot read " + path + ": " + std::strerror(EISDIR));
    stream_ = std::fopen(path.c_str(), "rb");
    if (stream_ == nullptr) throw failure("cannot open " + path + ": " + system_reason());
    owned_ = true;
}

input_file::~input_file() { close(); }

// May be called again, as the destructor does after an explicit close. Standard input is let go
// but not closed. The stream is null afterwards, so read() and size() must not follow.
void input_file::close() {
    if (owned_) std::fclose(stream_);
    owned_ = false;
    stream_ = nullptr;
}

// The size of the whole file, not of what remains after the present position; pipes and devices
// give nullopt.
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

// fread returns less than n only at the end of the input or on an error. With errors thrown, a
// short count means the end, which des_stream relies on.
std::size_t input_file::read(void *buf, std::size_t n) {
    const std::size_t got = std::fread(buf, 1, n, stream_);
    if (got < n && std::ferror(stream_)) throw failure("cannot read " + name_ + ": " + system_reason());
    return got;
}

void scratch_file::write(const void *buf, std::size_t n) {
    if (std::fwrite(buf, 1, n, stream_) != n) throw failure("cannot write " + shown_ + ": " + system_reason());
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

// The first variable that counts as set wins: with TMP empty and TEMP=/x, the result is TMP with
// an empty value.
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
        // Calling kind_of again sets errno afresh just before system_reason() reads it.
        const std::string reason = kind_of(folder) == file_kind::missing ? system_reason() : std::strerror(ENOTDIR);
        throw failure("no temporary folder: " + (variable != nullptr ? "TMPDIR names \"" + folder + "\"" : folder) +
                      ": " + reason);
    }
#endif
    // Without a trailing separator, as a folder is named on the command line.
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == separator()) &&
           folder[folder.size() - 2] != ':')
        folder.pop_back();
    // "/tmp/" has become "/tmp", while "/" and "C:\" keep their separator, without which they
    // would name something else.
    return folder;
}

replacing_output::~replacing_output() {
    if (owned_ && stream_ != nullptr) std::fclose(stream_);
#if !defined(_WIN32)
    // Reset by hand because members are destroyed only after this body, when folder_ would already
    // be closed.
    file_.reset();
    if (folder_ >= 0) ::close(folder_);
#endif
}

void replacing_output::write(const void *buf, std::size_t n) {
    if (file_) {
        file_->write(buf, n);
    } else if (std::fwrite(buf, 1, n, stream_) != n) {
        throw failure("cannot write " + shown_ + ": " + system_reason());
    }
}

// For output that goes straight to a stream. A borrowed stream is flushed and stays open; an owned
// one is closed even when the flush failed.
void replacing_output::commit_stream() {
    bool ok = std::fflush(stream_) == 0;
    std::string reason = ok ? std::string() : system_reason();
    if (owned_) {
        // Cleared before fclose, which ends the stream even when it fails, so that the destructor
        // does not close it twice.
        owned_ = false;
        // The flush's reason, saved before fclose could change errno, takes precedence over that
        // of the close.
        if (std::fclose(stream_) != 0 && ok) ok = false, reason = system_reason();
        stream_ = nullptr;
    }
    if (!ok) throw failure("cannot write " + shown_ + ": " + reason);
}

}  // namespace brodix
