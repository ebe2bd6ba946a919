// POSIX backend of the working directory: the process's real one, reported in drive form.  Changing it
// remembers the new directory for its drive in the drive table, and the directory left for the drive left.
#include "platform/working_dir.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/full_path.h"
#include "platform/path_parts.h"
#include "platform/posix/drive_table.h"

namespace brodix1d::platform {

bool current_dir(char *out, std::size_t size) noexcept {
    return out != nullptr && drive_table::cwd_drive_form(out, size);
}

bool change_dir(const char *path) noexcept {
    char full[path_max];
    char host[PATH_MAX];
    if (!full_path(path, full, sizeof full) || !drive_table::drive_to_host(full, host, sizeof host)) return false;
    const int target = full[0] - 'A';
    const int cur = drive_table::cwd_drive();
    char here[path_max];
    if (cur >= 0 && cur != target && drive_table::cwd_drive_form(here, sizeof here)) drive_table::remember(cur, here);
    if (chdir(host) != 0) return false;
    // The real directory may differ from the text (links), and may even lie on another drive.
    if (drive_table::cwd_drive_form(here, sizeof here))
        drive_table::remember(here[0] - 'A', here);
    else
        drive_table::remember(target, full);
    return true;
}

// chdir needs a directory, searchable by the effective user (through every folder on the way), and reports the
// real directory afterwards (links resolved).
bool probe_dir(const char *path, char *entered, std::size_t size) noexcept {
    if (entered != nullptr && size > 0) entered[0] = '\0';
    char full[path_max];
    char host[PATH_MAX];
    if (!full_path(path, full, sizeof full) || !drive_table::drive_to_host(full, host, sizeof host)) return false;
    struct stat st;
    if (stat(host, &st) != 0 || !S_ISDIR(st.st_mode) || faccessat(AT_FDCWD, host, X_OK, AT_EACCESS) != 0) return false;
    char real[PATH_MAX];
    if (entered != nullptr && size > 0 && realpath(host, real) != nullptr &&
        !drive_table::host_to_drive(real, entered, size))
        entered[0] = '\0';
    return true;
}

}  // namespace brodix1d::platform
