// POSIX backend of the unique-name operation: lstat for the existence test (a dangling link exists too: a file
// of that name could not be created).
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
namespace {

// A name in a directory that can be searched either exists, is absent, or is too large to describe (which
// exists too); any other error is about the directory, and would be the same for every name.
name_state state_of(int rc) noexcept {
    if (rc == 0 || errno == EOVERFLOW) return name_state::taken;
    return errno == ENOENT ? name_state::free : name_state::unknown;
}

}  // namespace

name_state look_up_name(const char *name, const char *dir) noexcept {
    struct stat st;
    if (dir == nullptr) return state_of(lstat(name, &st));
    // The name is looked up relative to the directory, opened once for the look-up.
    char full[path_max];
    char host[PATH_MAX];
    if (!full_path(dir, full, sizeof full) || !drive_table::drive_to_host(full, host, sizeof host))
        return name_state::unknown;
    const int fd = open(host, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return name_state::unknown;
    const name_state state = state_of(fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW));
    close(fd);
    return state;
}

}  // namespace brodix1d::platform
