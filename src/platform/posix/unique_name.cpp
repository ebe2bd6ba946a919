// POSIX backend of the unique-name operation: the process id, and lstat for the existence test (a dangling
// link exists too: a file of that name could not be created).
#include "platform/unique_name.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace brodix1d::platform {

std::uint32_t process_number() noexcept { return static_cast<std::uint32_t>(getpid()); }

bool name_exists(const char *name) noexcept {
    struct stat st;
    return lstat(name, &st) == 0 || errno != ENOENT;
}

}  // namespace brodix1d::platform
