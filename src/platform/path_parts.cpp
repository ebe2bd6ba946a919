/*
 * Cuts a path into four pieces in one left-to-right scan and joins such pieces back with bounded
 * appends. The scan notes the last separator and the last dot after it, and the ranges between
 * these marks are copied out. Joining passes a running length from append to append, and the first
 * one that fails stops the rest.
 */
#include "platform/path_parts.h"

#include <cstring>

#include "platform/shift_jis.h"

namespace brodix1d::platform {
namespace {

void copy_range(char *dst, const char *begin, const char *end) noexcept {
    const auto n = static_cast<std::size_t>(end - begin);
    std::memcpy(dst, begin, n);
    dst[n] = '\0';
}

// Appends text to out at *len; false when it would not fit with the NUL.
bool append(char *out, std::size_t size, std::size_t *len, const char *text, std::size_t n) noexcept {
    // Callers keep *len below size, so the subtraction cannot wrap. With size 4 and *len 2 one
    // byte fits, and the last is left for the NUL.
    if (n >= size - *len) return false;
    std::memcpy(out + *len, text, n);
    *len += n;
    out[*len] = '\0';
    return true;
}

}  // namespace

bool split_path(const char *path, path_parts &parts) noexcept {
    parts.drive[0] = parts.dir[0] = parts.name[0] = parts.ext[0] = '\0';
    if (path == nullptr || std::strlen(path) >= path_max) return false;
    const char *p = path;
    if (p[0] != '\0' && !is_lead_byte(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        copy_range(parts.drive, p, p + 2);
        p += 2;
    }
    // The directory ends after the last separator, the extension starts at the last dot after it.
    const char *dir_end = p;
    const char *dot = nullptr;
    for (const char *q = p; *q != '\0'; q += char_size(q)) {
        if (is_separator(*q)) {
            dir_end = q + 1;
            // A dot before this separator belongs to a directory: "a.b\c" has no extension.
            dot = nullptr;
        } else if (*q == '.') {
            dot = q;
        }
    }
    const char *end = dir_end + std::strlen(dir_end);
    copy_range(parts.dir, p, dir_end);
    // "C:\a.b\c.tar.gz" gives "C:", "\a.b\", "c.tar" and ".gz"; without a dot the extension range
    // is empty.
    if (dot == nullptr) dot = end;
    copy_range(parts.name, dir_end, dot);
    copy_range(parts.ext, dot, end);
    return true;
}

bool merge_path(char *out, std::size_t size, const char *drive, const char *dir, const char *name,
                const char *ext) noexcept {
    if (out == nullptr || size == 0) return false;
    std::size_t len = 0;
    out[0] = '\0';
    bool ok = true;
    if (drive != nullptr && drive[0] != '\0') {
        const char spec[2] = {drive[0], ':'};
        ok = append(out, size, &len, spec, 2);
    }
    if (ok && dir != nullptr && dir[0] != '\0') {
        ok = append(out, size, &len, dir, std::strlen(dir));
        if (ok && !ends_in_separator(dir)) ok = append(out, size, &len, "\\", 1);
    }
    if (ok && name != nullptr) ok = append(out, size, &len, name, std::strlen(name));
    if (ok && ext != nullptr && ext[0] != '\0') {
        if (ext[0] != '.') ok = append(out, size, &len, ".", 1);
        if (ok) ok = append(out, size, &len, ext, std::strlen(ext));
    }
    // Pieces that did fit are already in out, so they are dropped here.
    if (!ok) out[0] = '\0';
    return ok;
}

}  // namespace brodix1d::platform
