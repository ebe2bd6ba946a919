// POSIX backend of the unique-name operation: the process id, and lstat for the existence test (a dangling
// link exists too: a file of that name could not be created).
#include "platform/unique_name.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/full_path.h"
#include "platform/path_parts.h"
#include "platform/posix/drive_table.h"

namespace brodix1d::platform {

std::uint32_t process_number() noexcept { return static_cast<std::uint32_t>(getpid()); }

bool name_exists(const char *name, const char *dir) noexcept {
    struct stat st;
    if (dir == nullptr) return lstat(name, &st) == 0 || errno != ENOENT;
    // The name is looked up relative to the directory, opened once for the look-up.
    char full[path_max];
    char host[PATH_MAX];
    if (!full_path(dir, full, sizeof full) || !drive_table::drive_to_host(full, host, sizeof host)) return true;
    const int fd = open(host, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    const bool exists = fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
    close(fd);
    return exists;
}

}  // namespace brodix1d::platform
