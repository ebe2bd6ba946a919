// Win32 backend of the drives: the system's own.  The directory of a drive that is not current is the one the
// process environment remembers under "=X:", which GetFullPathNameA of "X:" reports (the root when none is).
#include "platform/drives.h"

#include <windows.h>

#include <cstring>

#include "platform/system_text.h"

namespace brodix1d::platform {
namespace {

constexpr std::size_t drive_dir_max = 256;

// A drive is present when the system lists it and its root is a root directory.  The list is asked once
// (GetLogicalDrives) and only the letters on it are probed: an unlisted letter has no root anyway, and each probe
// may wait on a network drive, so probing all 26 letters on every change of drive would cost 26 such waits.
bool root_present(int drive) noexcept {
    const char root[4] = {static_cast<char>('A' + drive), ':', '\\', '\0'};
    const UINT type = GetDriveTypeA(root);
    return type != DRIVE_UNKNOWN && type != DRIVE_NO_ROOT_DIR;
}

bool listed(DWORD drives, int drive) noexcept { return (drives >> drive & 1u) != 0; }

int present_count() noexcept {
    const DWORD drives = GetLogicalDrives();
    int n = 0;
    for (int d = 0; d < drive_letters; ++d)
        if (listed(drives, d) && root_present(d)) ++n;
    return n;
}

}  // namespace

int current_drive() noexcept {
    char buf[MAX_PATH * 4];
    const DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
    if (n == 0 || n >= sizeof buf || buf[1] != ':') return -1;
    const char c = buf[0];
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
    return -1;
}

int set_current_drive(int drive) noexcept {
    if (drive < 0 || drive >= drive_letters) return 0;
    const char spec[3] = {static_cast<char>('A' + drive), ':', '\0'};
    char dir[MAX_PATH];
    const DWORD n = GetFullPathNameA(spec, sizeof dir, dir, nullptr);
    if (n == 0 || n >= sizeof dir || !SetCurrentDirectoryA(dir)) {
        // A remembered directory that is gone: the drive's root, as when none is remembered.
        const char root[4] = {spec[0], ':', '\\', '\0'};
        if (!SetCurrentDirectoryA(root)) return 0;
    }
    return present_count();
}

bool drive_present(int drive) noexcept {
    return drive >= 0 && drive < drive_letters && listed(GetLogicalDrives(), drive) && root_present(drive);
}

bool drive_directory(int drive, char *out, std::size_t size) noexcept {
    const int d = drive == 0 ? current_drive() : drive - 1;
    if (out == nullptr || d < 0 || d >= drive_letters || !listed(GetLogicalDrives(), d)) return false;
    const char spec[3] = {static_cast<char>('A' + d), ':', '\0'};
    char full[MAX_PATH + 1];
    const DWORD n = GetFullPathNameA(spec, sizeof full, full, nullptr);
    if (n < 3 || n >= sizeof full) return false;
    const char *dir = full + 3;
    std::size_t len = std::strlen(dir);
    // Some systems report the current drive's directory with a trailing backslash; the root has none after it.
    if (len > 0 && ends_in_system_separator(dir)) full[3 + --len] = '\0';
    if (3 + len >= drive_dir_max || len >= size) return false;
    std::memcpy(out, dir, len + 1);
    return true;
}

bool configure_drives(const char *) noexcept { return false; }

}  // namespace brodix1d::platform
