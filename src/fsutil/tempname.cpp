#include "fsutil/tempname.h"

#include <cstring>

#include "diag/diag.h"
#include "fsutil/drive_dir.h"
#include "platform/drives.h"
#include "platform/environment.h"
#include "platform/full_path.h"
#include "platform/path_parts.h"
#include "platform/system_text.h"
#include "platform/unique_name.h"

namespace brodix1d {
namespace {

constexpr std::size_t path_size = platform::path_max;

}  // namespace

// The name is made on paths: the process is never moved into dir, so the host's other threads keep their
// current directory while it runs.  The steps, their checks and their recorded errors are those of moving into
// dir and back; the steps of coming back cannot fail any more (points 6 and 7 stay unused).
std::int32_t tempname(const char *dir, char *out, std::int8_t full) noexcept {
    const auto fail = [](std::int32_t point) {
        diag::record_error("A", 4, 127, point);
        return -1;
    };
    char templ[10] = "TMXXXXXXX";
    char cwd[path_size];
    char drive_dir[path_size];
    char entered[path_size];
    // The current directory and the directory of dir's drive are read only where dir rests on them: a full path
    // on a present drive names its directory by itself, whatever (and however long) the current directory is.
    const bool absolute = platform::is_absolute_path(dir);
    if (!absolute && get_cwd(cwd) < 0) return fail(1);
    const std::int8_t drive = drive_of_path(dir);
    const bool own_drive = absolute && drive >= 1 && platform::drive_present(drive - 1);
    if (!own_drive && drive_cwd(drive, drive_dir) < 0) return fail(2);
    if (probe_chdir_path(dir, entered) < 0) return fail(3);
    if (platform::make_unique_name(templ, dir != nullptr ? dir : cwd) < 0) return fail(4);
    if (out == nullptr) return fail(5);
    if (full != 1) {
        std::memcpy(out, templ, sizeof templ);
        return 0;
    }
    // The full name: the directory as the move would have left it current, and the name in it.
    const std::size_t n = std::strlen(entered);
    const bool sep = n > 0 && !platform::ends_in_system_separator(entered);
    if (n == 0 || n + (sep ? 1 : 0) + sizeof templ > path_size) return fail(5);
    std::memcpy(out, entered, n);
    if (sep) out[n] = '\\';
    std::memcpy(out + n + (sep ? 1 : 0), templ, sizeof templ);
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
