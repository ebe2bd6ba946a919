// The portable part of files.h: input, standard output, and the write path of scratch files and replaced output
// (write, flush to the disk, commit); how they are created and replaced is in files_posix.cpp and files_win32.cpp.
#include "files/files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "errors.h"
#include "files/file_names.h"
#include "files/interrupt_cleanup.h"
#include "files/system_names.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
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

// Flushes a stream and its file's contents to the disk; false with errno set when either fails.
bool flush_to_disk(std::FILE *f) {
    // The order matters: fflush hands the stream's buffer to the system, and only what has reached
    // the system can be forced to the disk. Pipes and many devices refuse fsync, so this suits
    // scratch files, while commit_stream() stops at fflush.
    if (std::fflush(f) != 0) return false;
#if defined(_WIN32)
    return _commit(_fileno(f)) == 0;
#else
    return ::fsync(::fileno(f)) == 0;
#endif
}

}  // namespace

std::string system_reason() { return std::strerror(errno); }

void finish_stdout() {
    // The error flag may stem from an earlier write whose errno is long gone. Clearing errno first
    // means that a stale, unrelated value is not reported; if the flush itself sets none, the
    // message falls back to "write error".
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
        throw failure("cannot write standard output: " + (errno != 0 ? system_reason() : std::string("write error")));
}

// Whatever cannot be examined counts as missing, not just a name that does not exist; errno is
// left set so that a caller can tell the cases apart through system_reason(), as temp_folder()
// does.
file_kind kind_of(const std::string &path) {
#if defined(_WIN32)
    // The file itself, opened through any links on the way (the runtime's stat looks at a link, not its target,
    // and knows no device).
    HANDLE h =
        CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        errno = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
        return file_kind::missing;
    }
    const DWORD type = GetFileType(h);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool disk = type == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    // A disk handle whose information cannot be read falls through to "other", together with
    // consoles and pipes.
    if (disk)
        return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? file_kind::directory : file_kind::regular;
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
    // In text mode the runtime would turn each "\n" written into "\r\n" and drop the "\r" on
    // reading, which corrupts binary contents.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

input_file::input_file(const std::string &path) : name_(path) {
    if (path == "-") {
        // owned_ stays false here, so neither close() nor the destructor closes the process's
        // standard input.
        stream_ = stdin;
        name_ = "standard input";
        return;
    }
#if !defined(_WIN32)
    // A descriptor of this process is read on from where it stands, as standard input is.
    if (const auto d = descriptor_named(path); d && d->own) {
        // Opening such a name afresh can start again at offset 0 on Linux, so the descriptor
        // itself is copied. A descriptor of another process (own is false) goes on to be opened by
        // name below.
        stream_ = descriptor_stream(d->fd, "rb");
        if (stream_ == nullptr) throw failure("cannot open " + path + ": " + system_reason());
        owned_ = true;
        return;
    }
#endif
    // On POSIX systems fopen can open a folder for reading and fail only at the first read, so it
    // is refused here. A missing name passes this test and gets its reason from
    // open_for_reading().
    if (kind_of(path) == file_kind::directory) throw failure("cannot read " + path + ": " + std::strerror(EISDIR));
    std::string reason;
    stream_ = open_for_reading(path, reason);
    if (stream_ == nullptr) throw failure("cannot open " + path + ": " + reason);
    owned_ = true;
}

std::FILE *open_for_reading(const std::string &path, std::string &reason) {
#if defined(_WIN32)
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        reason = windows_reason(GetLastError());
        return nullptr;
    }
    // From here the handle belongs to stream_over_handle(), which closes it on failure too;
    // closing it here as well would be a double close.
    unsigned long error = 0;
    std::FILE *f = stream_over_handle(h, false, error);
    if (f == nullptr) reason = windows_reason(error);
    return f;
#else
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) reason = system_reason();
    return f;
#endif
}

input_file::~input_file() { close(); }

void remove_file(const std::string &path) {
#if defined(_WIN32)
    DeleteFileW(wide(path).c_str());
#else
    std::remove(path.c_str());
#endif
}

void input_file::close() {
    // Clearing owned_ makes a second call harmless, such as the destructor's after an explicit
    // close(). The stream is null afterwards, so read(), size() and links() need a file that is
    // still open.
    if (owned_) std::fclose(stream_);
    owned_ = false;
    stream_ = nullptr;
}

// Asks the open descriptor, not the name, so the answer fits the file being read even if the name
// now leads elsewhere. It is the whole size, not what remains: a descriptor standing at 100 in a
// file of 1000 bytes gives 1000.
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

std::optional<std::uint64_t> input_file::links() const {
#if defined(_WIN32)
    BY_HANDLE_FILE_INFORMATION info{};
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream_)));
    if (h == INVALID_HANDLE_VALUE || GetFileInformationByHandle(h, &info) == 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.nNumberOfLinks);
#else
    struct stat st {};
    if (::fstat(::fileno(stream_), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_nlink);
#endif
}

std::size_t input_file::read(void *buf, std::size_t n) {
    const std::size_t got = std::fread(buf, 1, n, stream_);
    // A short count without the error flag is the end of the input, so for a nonzero n a result of
    // 0 means that nothing is left.
    if (got < n && std::ferror(stream_)) throw failure("cannot read " + name_ + ": " + system_reason());
    return got;
}

void scratch_file::write(const void *buf, std::size_t n) {
    // Success may only mean that the bytes are in the stream's buffer; a full disk can show up as
    // late as close().
    if (std::fwrite(buf, 1, n, stream_) != n) throw failure("cannot write " + shown_ + ": " + system_reason());
}

void scratch_file::close() {
    std::FILE *f = stream_;
    stream_ = nullptr;
    bool ok = flush_to_disk(f);
    // The reason is saved before fclose can overwrite errno. The stream is closed even when the
    // flush failed, and the first failure is the one reported.
    std::string reason = ok ? std::string() : system_reason();
    if (std::fclose(f) != 0 && ok) ok = false, reason = system_reason();
    if (!ok) throw failure("cannot write " + shown_ + ": " + reason);
}

void scratch_file::keep() {
    keep_ = true;
    forget_scratch(slot_);
    slot_ = -1;
}

void copy_stdin_to(scratch_file &file) {
    input_file in("-");
    char buf[65536];
    for (;;) {
        const std::size_t n = in.read(buf, sizeof buf);
        if (n == 0) break;
        file.write(buf, n);
    }
    // Closing makes the contents complete for a service that opens the file by name. The file is
    // not kept, so it still goes when its object ends.
    file.close();
}

// With TMP set but empty and TMPDIR=/var/tmp, the result is TMP with an empty value, since only an
// empty TMPDIR is passed over.
std::optional<temp_variable> temp_folder_variable() {
#if defined(_WIN32)
    for (const wchar_t *name : {L"TMP", L"TEMP"}) {
        const wchar_t *value = _wgetenv(name);
        if (value != nullptr) return temp_variable{utf8(name), utf8(value)};
    }
    return std::nullopt;
#else
    static const char *const names[] = {"TMP", "TEMP", "TMPDIR"};
    for (const char *name : names) {
        const char *value = std::getenv(name);
        // An empty TMPDIR counts as unset (as for the shells and mktemp); the module takes TMP and TEMP as they are.
        if (value != nullptr && !(*value == '\0' && std::strcmp(name, "TMPDIR") == 0))
            return temp_variable{name, value};
    }
    return std::nullopt;
#endif
}

std::string temp_folder() {
    std::string folder;
#if defined(_WIN32)
    wchar_t buf[MAX_PATH + 2] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 2, buf);
    if (n == 0 || n > MAX_PATH + 1) throw failure("no temporary folder: " + windows_reason(GetLastError()));
    folder = utf8(std::wstring(buf, n));
#else
    // As mktemp and the shells: TMPDIR, else /tmp.
    const char *variable = std::getenv("TMPDIR");
    if (variable != nullptr && *variable == '\0') variable = nullptr;
    folder = variable != nullptr ? variable : "/tmp";
    if (kind_of(folder) != file_kind::directory) {
        // kind_of() is asked again so that errno comes from a call made just before it is read.
        const std::string reason = kind_of(folder) == file_kind::missing ? system_reason() : std::strerror(ENOTDIR);
        throw failure("no temporary folder: " + (variable != nullptr ? "TMPDIR names \"" + folder + "\"" : folder) +
                      ": " + reason);
    }
#endif
    // Without a trailing separator, as a folder is named on the command line.
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == separator()) &&
           folder[folder.size() - 2] != ':')
        folder.pop_back();
    // "/tmp//" has become "/tmp" here, while "/" and "C:\" keep their separator, without which
    // they would name something else.
    return folder;
}

replacing_output::replacing_output(const std::string &target) : shown_(target), target_(target) {
    if (target == "-") {
        shown_ = "standard output";
        stream_ = stdout;
        return;
    }
    open_target(target);
}

// Without a commit(), the scratch file is dropped with its object and the target is not replaced.
// Errors from closing a stream are lost here, so callers that care must commit().
replacing_output::~replacing_output() {
    if (owned_ && stream_ != nullptr) std::fclose(stream_);
#if !defined(_WIN32)
    file_.reset();
    if (old_ >= 0) ::close(old_);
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

void replacing_output::commit() {
    if (file_)
        commit_file();
    else
        commit_stream();
}

void replacing_output::commit_stream() {
    bool ok = std::fflush(stream_) == 0;
    std::string reason = ok ? std::string() : system_reason();
    if (owned_) {
        // Cleared before fclose, because a stream is gone even when fclose fails and the
        // destructor must not close it again. Standard output is not owned: it is flushed but
        // stays open.
        owned_ = false;
        if (std::fclose(stream_) != 0 && ok) ok = false, reason = system_reason();
        stream_ = nullptr;
    }
    if (!ok) throw failure("cannot write " + shown_ + ": " + reason);
}

}  // namespace brodix
