#include "session/temp_name.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "errors.h"
#include "files/files.h"
#include "files/host_path.h"
#include "files/system_names.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace brodix {
namespace {

// Creates path exclusively, readable and writable by its owner alone; false with errno set when it cannot.
bool create_exclusive(const std::string &path) {
#if defined(_WIN32)
    // The runtime's mode bits only set the read-only attribute there: the access list makes it the owner's.
    return create_owner_only(path);
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return false;
    ::close(fd);
#endif
    return true;
}

// The system's reason why no new file can be made in `folder` (a path of this system), or an empty text when
// it sees none: the folder is missing, is no folder, or may not be written.
std::string folder_reason(const std::string &folder) {
    errno = 0;
    switch (kind_of(folder)) {
        case file_kind::missing:
            return errno != 0 ? system_reason() : std::string(std::strerror(ENOENT));
        case file_kind::regular:
        case file_kind::other:
            return std::strerror(ENOTDIR);
        case file_kind::directory:
            break;
    }
#if defined(_WIN32)
    if (_waccess(wide(folder).c_str(), 2) != 0) return system_reason();
#else
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return system_reason();
#endif
    return {};
}

// The length of the full path of `folder` (a path of this system) as the module writes it, in drive form with
// links resolved, or 0 when it cannot be worked out.
std::size_t module_path_length(const std::string &folder) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::canonical(path_of(folder), ec);
    if (ec) p = std::filesystem::absolute(path_of(folder), ec).lexically_normal();
    if (ec) return 0;
    const std::string text = name_of(p);
#if defined(_WIN32)
    return text.size();
#else
    // "X:" and the path below the drive's root, on the drive with the longest root that holds the folder.
    std::size_t below = std::string::npos;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string root = drive_root(letter, std::getenv(drives_variable));
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        if (root.empty()) continue;
        const std::size_t used = root == "/" ? 0 : root.size();
        const bool holds =
            used == 0 || (text.compare(0, used, root) == 0 && (text.size() == used || text[used] == '/'));
        if (holds && (below == std::string::npos || text.size() - used < below)) below = text.size() - used;
    }
    if (below == std::string::npos) return 0;
    return 2 + (below == 0 ? 1 : below);
#endif
}

// "what: reason" when the system gives one, or when the folder's full path is too long for the module's names
// (260 bytes with the NUL; a full name adds a separator and nine bytes).
std::string with_reason(const std::string &what, const std::string &folder, bool full) {
    const std::string reason = folder_reason(folder);
    if (!reason.empty()) return what + ": " + reason;
    const std::size_t length = module_path_length(folder);
    const std::size_t most = BRODIX1D_LIB_PATH_MAX - 1;
    const std::size_t name = full ? 10 : 0;  // a separator and the nine-byte name
    if (length + name > most)
        return what + ": its full path is " + std::to_string(length) + " bytes long, too long for " +
               (full ? "a full name of at most " : "the module's paths of at most ") + std::to_string(most) + " bytes";
    return what;
}

// A DIR as a message shows it: an empty one as "", which would otherwise leave a gap in the sentence.
std::string shown_folder(const std::string &dir) { return dir.empty() ? std::string("\"\"") : dir; }

// Names tried before giving up when other processes keep taking them first.
constexpr int create_attempts = 100;

}  // namespace

std::string temp_name(session &s, const std::optional<std::string> &dir, bool full) {
    char out[BRODIX1D_LIB_PATH_MAX] = {};
    std::int32_t rc;
    if (dir) {
        const std::string folder = module_name(*dir);
        if (folder.size() >= BRODIX1D_LIB_PATH_MAX)
            throw failure("the folder name " + *dir + " is too long for the module");
        tempname_args args{};
        args.dir = folder.c_str();
        args.out = out;
        args.full = full ? 1 : 0;
        rc = s.call(BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_TEMPNAME, &args);
    } else {
#if defined(_WIN32)
        // The module reads the variable in the system code page, as it takes a DIR: a folder named outside it
        // is refused here as such a DIR is, rather than left to the module's failure.
        if (const auto variable = temp_folder_variable(); variable && !in_system_code_page(variable->value))
            throw failure("cannot make a temporary name in \"" + variable->value + "\" (named by " + variable->name +
                          "): the name has characters outside the system code page (" + std::to_string(GetACP()) +
                          "), in which the module takes names");
#endif
        tempname_env_args args{};
        args.out = out;
        args.full = full ? 1 : 0;
        rc = s.call(BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_TEMPNAME_ENV, &args);
    }
    if (rc != 0) {
        // The module records where it failed; the system's reason comes from a look at the folder.
        if (dir) s.fail(with_reason("cannot make a temporary name in " + shown_folder(*dir), host_path(*dir), full));
        const auto variable = temp_folder_variable();
        s.fail(variable ? with_reason("cannot make a temporary name in \"" + variable->value + "\" (named by " +
                                          variable->name + ")",
                                      host_path(variable->value), full)
                        : with_reason("cannot make a temporary name in the current folder", ".", full));
    }
    return name_from_module(std::string(out, strnlen(out, sizeof out)));
}

created_temp_file create_temp_file(session &s, const std::optional<std::string> &dir, bool full) {
    for (int attempt = 0; attempt < create_attempts; ++attempt) {
        // The full name says where the file goes whatever the working directory; a bare one is printed.
        const std::string full_name = host_path(temp_name(s, dir, true));
        if (create_exclusive(full_name)) return {full_name, full ? full_name : name_of(path_of(full_name).filename())};
        if (errno != EEXIST) throw failure("cannot create " + full_name + ": " + system_reason());
        // Another process created the name between the module's look and ours: the module now offers another.
    }
    throw failure("cannot create a temporary file: every name offered was taken first by another process");
}

}  // namespace brodix
