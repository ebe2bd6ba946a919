// POSIX backend of the drives: the current drive is the drive of the real working directory; making another
// drive current enters its remembered directory (or its root) and remembers the directory left behind.
#include "platform/drives.h"

#include <limits.h>
#include <unistd.h>

#include <cstring>

#include "platform/path_parts.h"
#include "platform/posix/drive_table.h"

namespace brodix1d::platform {
namespace {

// 256 bytes with the NUL: the most a drive's directory may take with its drive.
constexpr std::size_t drive_dir_max = 256;

bool enter(const char *drive_path) noexcept {
    char host[PATH_MAX];
    return drive_path[0] != '\0' && drive_table::drive_to_host(drive_path, host, sizeof host) && chdir(host) == 0;
}

}  // namespace

int current_drive() noexcept { return drive_table::cwd_drive(); }

int set_current_drive(int drive) noexcept {
    const char *r = drive_table::root(drive);
    if (r == nullptr) return 0;
    const int cur = drive_table::cwd_drive();
    if (cur != drive) {
        char here[path_max];
        if (cur >= 0 && drive_table::cwd_drive_form(here, sizeof here)) drive_table::remember(cur, here);
        const char root_form[4] = {static_cast<char>('A' + drive), ':', '\\', '\0'};
        if (!enter(drive_table::remembered(drive)) && !enter(root_form)) return 0;
    }
    return drive_table::present_count();
}

bool drive_present(int drive) noexcept { return drive_table::root(drive) != nullptr; }

bool drive_directory(int drive, char *out, std::size_t size) noexcept {
    const int cur = drive_table::cwd_drive();
    const int d = drive == 0 ? cur : drive - 1;
    if (out == nullptr || drive_table::root(d) == nullptr) return false;
    char full[drive_dir_max];
    if (d == cur) {
        if (!drive_table::cwd_drive_form(full, sizeof full)) return false;
    } else {
        const char *mem = drive_table::remembered(d);
        if (mem[0] == '\0') mem = "X:\\";
        if (std::strlen(mem) >= sizeof full) return false;
        std::strcpy(full, mem);
        full[0] = static_cast<char>('A' + d);
    }
    const char *dir = full + 3;
    const std::size_t n = std::strlen(dir);
    if (n >= size) return false;
    std::memcpy(out, dir, n + 1);
    return true;
}

bool configure_drives(const char *spec) noexcept { return drive_table::configure(spec); }

}  // namespace brodix1d::platform
