#include "fsutil/tempname.h"

#include <cstring>

#include "diag/diag.h"
#include "fsutil/drive_dir.h"
#include "platform/environment.h"
#include "platform/full_path.h"
#include "platform/path_parts.h"
#include "platform/unique_name.h"

namespace brodix1d {
namespace {

constexpr std::size_t path_size = platform::path_max;

// Puts back, as well as it can, the working directory and the directory of the target's drive after a failure
// (either may be left out).  The failure already recorded is the one the caller reads: what the helpers meet on
// the way back is not recorded.
void restore(const char *saved_cwd, const char *saved_drive_dir) noexcept {
    diag_context *ctx = diag::current_context();
    const std::uint8_t enabled = ctx->err_enable;
    ctx->err_enable = 0;
    if (saved_cwd != nullptr) chdir_path(saved_cwd);
    if (saved_drive_dir != nullptr) set_drive_dir(saved_drive_dir);
    ctx->err_enable = enabled;
}

}  // namespace

std::int32_t tempname(const char *dir, char *out, std::int8_t full) noexcept {
    const auto fail = [](std::int32_t point) {
        diag::record_error("A", 4, 127, point);
        return -1;
    };
    char templ[10] = "TMXXXXXXX";
    char saved_cwd[path_size];
    char saved_drive_dir[path_size];
    if (get_cwd(saved_cwd) < 0) return fail(1);
    const std::int8_t drive = drive_of_path(dir);
    if (drive_cwd(drive, saved_drive_dir) < 0) return fail(2);
    if (chdir_path(dir) < 0) {
        fail(3);
        restore(saved_cwd, saved_drive_dir);
        return -1;
    }
    if (platform::make_unique_name(templ) < 0) {
        fail(4);
        restore(saved_cwd, saved_drive_dir);
        return -1;
    }
    const bool written = out != nullptr && (full == 1 ? platform::full_path(templ, out, path_size)
                                                      : (std::memcpy(out, templ, sizeof templ), true));
    if (!written) {
        fail(5);
        restore(saved_cwd, saved_drive_dir);
        return -1;
    }
    if (chdir_path(saved_cwd) < 0) {
        fail(6);
        restore(nullptr, saved_drive_dir);
        return -1;
    }
    if (set_drive_dir(saved_drive_dir) < 0) {
        // set_drive_dir stops where its failing step left the process: the working directory goes back again.
        fail(7);
        restore(saved_cwd, nullptr);
        return -1;
    }
    return 0;
}

std::int32_t tempname_env(char *out, std::int8_t full) noexcept {
    const auto fail = [](std::int32_t point) {
        diag::record_error("A", 4, 128, point);
        return -1;
    };
    char dir[path_size];
    std::int32_t n = platform::environment_value("TMP", dir, sizeof dir);
    if (n < 0) n = platform::environment_value("TEMP", dir, sizeof dir);
#if !defined(_WIN32)
    // POSIX users name their temporary folder with TMPDIR; it comes after the two variables of Windows.  An empty
    // TMPDIR counts as unset, as it does for the shells and mktemp.
    if (n < 0) {
        n = platform::environment_value("TMPDIR", dir, sizeof dir);
        if (n == 0) n = -1;
    }
#endif
    if (n < 0) {
        if (get_cwd(dir) < 0) return fail(1);
        if (out != nullptr) std::memcpy(out, dir, std::strlen(dir) + 1);
    } else if (static_cast<std::size_t>(n) >= sizeof dir) {
        return fail(2);  // a directory that does not fit a path buffer is never copied
    }
    if (tempname(dir, out, full) < 0) return fail(2);
    return 0;
}

}  // namespace brodix1d
