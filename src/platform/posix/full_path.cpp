// POSIX backend of full paths.  Accepted forms: drive form with either separator ("D:\x", "D:/x", "D:x" relative
// to the drive's directory), a host path ("/srv/x", on the drive with the longest matching root), a path rooted
// on the current drive ("\x"), a network path ("\\server\share", also "//server/share", which names no drive)
// and a relative path.  The result is in drive form with backslashes; a trailing separator stays.
#include "platform/full_path.h"

#include <cstring>

#include "platform/drives.h"
#include "platform/path_parts.h"
#include "platform/posix/drive_table.h"
#include "platform/posix/path_builder.h"
#include "platform/shift_jis.h"

namespace brodix1d::platform {
namespace {

int letter_index(char c) noexcept {
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
    return -1;
}

// The directory of drive d in drive form: the working directory for the current drive, else the remembered one
// or the root.
bool drive_base(int d, char *out, std::size_t size) noexcept {
    if (d == drive_table::cwd_drive()) return drive_table::cwd_drive_form(out, size);
    const char *mem = drive_table::remembered(d);
    if (mem[0] != '\0') {
        if (std::strlen(mem) >= size) return false;
        std::strcpy(out, mem);
        return true;
    }
    if (size < 4) return false;
    out[0] = static_cast<char>('A' + d);
    out[1] = ':';
    out[2] = '\\';
    out[3] = '\0';
    return true;
}

// Drive-form result of base (an absolute drive-form directory) followed by rest.
bool resolve_on_drive(const char *base, const char *rest, char *out, std::size_t size) noexcept {
    const char prefix[3] = {base[0], ':', '\0'};
    path_builder b(prefix, '\\');
    b.add(base + 2);
    b.add(rest);
    if (b.components() == 0 || ends_in_separator(rest)) b.end_with_separator();
    return b.copy_to(out, size);
}

}  // namespace

bool full_path(const char *path, char *out, std::size_t size) noexcept {
    if (path == nullptr || path[0] == '\0' || out == nullptr) return false;
    char base[path_max];
    const int d = is_lead_byte(static_cast<unsigned char>(path[0])) ? -1 : letter_index(path[0]);
    if (d >= 0 && path[1] == ':') {
        const char *rest = path + 2;
        if (is_separator(rest[0])) {
            const char root_form[4] = {static_cast<char>('A' + d), ':', '\\', '\0'};
            return resolve_on_drive(root_form, rest, out, size);
        }
        return drive_base(d, base, sizeof base) && resolve_on_drive(base, rest, out, size);
    }
    if (is_separator(path[0]) && is_separator(path[1])) {
        path_builder b("\\", '\\');
        b.add(path + 2);
        b.set_floor(2);
        if (ends_in_separator(path) && b.components() > 0) b.end_with_separator();
        return b.components() > 0 && b.copy_to(out, size);
    }
    if (path[0] == '/') {
        path_builder b("", '/');
        b.add(path);
        if (b.components() == 0) b.end_with_separator();
        char drive_form[path_builder::capacity];
        if (b.failed() || !drive_table::host_to_drive(b.text(), drive_form, sizeof drive_form)) return false;
        return resolve_on_drive(drive_form, ends_in_separator(path) ? "\\" : "", out, size);
    }
    const int cur = drive_table::cwd_drive();
    if (cur < 0) return false;
    if (path[0] == '\\') {
        const char root_form[4] = {static_cast<char>('A' + cur), ':', '\\', '\0'};
        return resolve_on_drive(root_form, path, out, size);
    }
    return drive_base(cur, base, sizeof base) && resolve_on_drive(base, path, out, size);
}

bool is_absolute_path(const char *path) noexcept {
    if (path == nullptr) return false;
    if (path[0] == '/' || (is_separator(path[0]) && is_separator(path[1]))) return true;
    const bool drive = !is_lead_byte(static_cast<unsigned char>(path[0])) && letter_index(path[0]) >= 0;
    return drive && path[1] == ':' && is_separator(path[2]);
}

}  // namespace brodix1d::platform
