#include "fsutil/drive_dir.h"

#include <cstring>

#include "diag/diag.h"
#include "fsutil/drive_number.h"
#include "fsutil/path_text.h"
#include "platform/drives.h"
#include "platform/full_path.h"
#include "platform/path_parts.h"
#include "platform/working_dir.h"

namespace brodix1d {
namespace {

constexpr std::size_t path_size = platform::path_max;
// A drive's directory as a rooted path: a backslash and up to 255 bytes with the NUL.
constexpr std::size_t curdir_size = 257;

std::int32_t fail(std::int32_t group, std::int32_t number, std::int32_t point) noexcept {
    diag::record_error("A", group, number, point);
    return -1;
}

}  // namespace

std::int32_t drive_count() noexcept {
    diag::set_func_tag("A", 3, 37);
    return platform::set_current_drive(platform::current_drive());
}

std::int8_t drive_of_path(const char *path) noexcept {
    diag::set_func_tag("A", 3, 38);
    char full[path_size];
    if (!platform::full_path(path, full, sizeof full)) return static_cast<std::int8_t>(fail(3, 38, 1));
    platform::path_parts parts;
    platform::split_path(full, parts);
    return drive_number(parts.drive);
}

namespace {

// chdrive_dir, moving (entered null) or only looking whether it could (entered: 260 bytes that receive the
// directory the move would make current).  Both record the same errors for the same failures.
std::int32_t drive_dir_step(std::int32_t drive, char *path, char *entered) noexcept {
    diag::set_func_tag("A", 3, 44);
    const bool move = entered == nullptr;
    if (move)
        drive_count();  // kept for its effect on the current drive; presence is checked below
    else
        diag::set_func_tag("A", 3, 37);  // the tag drive_count leaves
    // The drive part goes; a path too long for a path buffer is never entered.
    const bool fits = path != nullptr && std::strlen(path) < path_size;
    platform::path_parts parts;
    if (fits && platform::split_path(path, parts))
        platform::merge_path(path, path_size, nullptr, parts.dir, parts.name, parts.ext);
    // Every present drive from 1 to 26 is accepted, whatever letters are missing before it.
    if (drive < 1 || drive > platform::drive_letters ||
        (move ? platform::set_current_drive(drive - 1) == 0 : !platform::drive_present(drive - 1)))
        return fail(3, 44, 1);
    if (!fits) return fail(3, 44, 2);
    trailing_sep(path, 1);
    if (move) return platform::change_dir(path) ? 0 : fail(3, 44, 2);
    // The move would make the drive current first: the path is taken on that drive.
    char on_drive[path_size + 2] = {static_cast<char>('A' + drive - 1), ':'};
    std::memcpy(on_drive + 2, path, std::strlen(path) + 1);
    return platform::probe_dir(on_drive, entered, path_size) ? 0 : fail(3, 44, 2);
}

std::int32_t chdir_path_step(const char *path, char *entered) noexcept {
    diag::set_func_tag("A", 3, 46);
    if (path == nullptr) {
        if (entered != nullptr && !platform::current_dir(entered, path_size)) entered[0] = '\0';
        return 0;
    }
    char full[path_size];
    if (!platform::full_path(path, full, sizeof full)) return fail(3, 46, 1);
    platform::path_parts parts;
    platform::split_path(full, parts);
    const std::int8_t d = drive_number(parts.drive);
    if (d < 0) return fail(3, 46, 2);
    char rest[path_size];
    platform::merge_path(rest, sizeof rest, nullptr, parts.dir, parts.name, parts.ext);
    return drive_dir_step(d, rest, entered);
}

}  // namespace

std::int32_t chdrive_dir(std::int32_t drive, char *path) noexcept { return drive_dir_step(drive, path, nullptr); }

std::int32_t chdir_path(const char *path) noexcept { return chdir_path_step(path, nullptr); }

std::int32_t probe_chdir_path(const char *path, char *entered) noexcept {
    char none[path_size];
    return chdir_path_step(path, entered != nullptr ? entered : none);
}

std::int32_t get_cwd(char *buf) noexcept {
    diag::set_func_tag("A", 3, 47);
    if (buf == nullptr) return 0;
    if (!platform::current_dir(buf, path_size)) return fail(3, 47, 1);
    return 0;
}

std::int32_t set_drive_dir(const char *path) noexcept {
    if (path == nullptr) return 0;
    char saved[path_size];
    if (get_cwd(saved) < 0) return fail(4, 130, 1);
    if (chdir_path(path) < 0) return fail(4, 130, 2);
    if (chdir_path(saved) < 0) return fail(4, 130, 3);
    return 0;
}

std::int32_t drive_curdir(std::int32_t drive, char *out) noexcept {
    if (out == nullptr) return 0;
    out[0] = '\\';
    out[1] = '\0';
    if (drive < 0 || drive > platform::drive_letters || !platform::drive_directory(drive, out + 1, curdir_size - 1))
        return fail(4, 131, 1);
    return 0;
}

std::int32_t drive_cwd(std::int32_t drive, char *out) noexcept {
    if (out == nullptr) return 0;
    char dir[curdir_size];
    if (drive_curdir(drive, dir) < 0) return fail(4, 132, 1);
    // Drive 0 is the current drive; its letter is the current one, not the byte before A.
    const int letter = drive == 0 ? platform::current_drive() + 1 : drive;
    const char spec[3] = {static_cast<char>(0x40 + letter), ':', '\0'};
    if (!platform::merge_path(out, path_size, spec, dir, nullptr, nullptr)) return fail(4, 132, 1);
    return 0;
}

}  // namespace brodix1d
