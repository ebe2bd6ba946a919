// POSIX backend of the names handed to the system: drive-form names through the drive table.
#include "platform/host_file_name.h"

#include <errno.h>

#include "platform/full_path.h"
#include "platform/posix/drive_table.h"

namespace brodix1d::platform {
namespace {

int drive_letter(char c) noexcept {
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
    return -1;
}

}  // namespace

const char *host_file_name(const char *name, char (&buffer)[host_name_max]) noexcept {
    if (name == nullptr) return nullptr;
    const int d = drive_letter(name[0]);
    if (d < 0 || name[1] != ':') return name;
    if (drive_table::root(d) == nullptr) {
        errno = ENOENT;
        return nullptr;
    }
    char full[host_name_max];
    if (!full_path(name, full, sizeof full) || !drive_table::drive_to_host(full, buffer, sizeof buffer)) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    return buffer;
}

}  // namespace brodix1d::platform
