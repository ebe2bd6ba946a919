/*
 * Edits the end of path texts within the buffer sizes given. To add a separator, trailing_sep has
 * copy_append build the longer text in a local buffer and copies it back only on success, so a
 * path that cannot grow stays unchanged.
 */
#include "fsutil/path_text.h"

#include <algorithm>
#include <cstring>

#include "diag/diag.h"
#include "platform/path_parts.h"
#include "platform/shift_jis.h"

namespace brodix1d {

std::int32_t copy_strip_last(const char *src, char c, char *dst, std::size_t dst_size) noexcept {
    if (src == nullptr) src = "";
    const std::size_t n = std::strlen(src);
    if (dst == nullptr || dst_size == 0) return static_cast<std::int32_t>(n);
    // n leaves out the NUL, so 260 bytes take at most 259 characters.
    if (n >= dst_size) {
        dst[0] = '\0';
        return static_cast<std::int32_t>(n);
    }
    std::memcpy(dst, src, n + 1);
    if (platform::ends_in(dst, c)) dst[n - 1] = '\0';
    return static_cast<std::int32_t>(n);
}

std::int32_t copy_append(const char *src, char c, const char *suffix, char *dst, std::int8_t flag,
                         std::size_t dst_size) noexcept {
    diag::set_func_tag("A", 3, 39);
    int point = 0;
    if (src == nullptr)
        point = 1;
    else if (suffix == nullptr)
        point = 2;
    else if (src[0] == '\0')
        point = 3;
    if (point == 0) {
        const bool ends = platform::ends_in(src, c);
        const bool add = flag == 1 ? !ends : ends;
        const std::size_t n = std::strlen(src);
        const std::size_t m = add ? std::strlen(suffix) : 0;
        if (dst == nullptr || n + m >= dst_size) {
            point = 4;
        } else {
            // memmove lets dst overlap src; suffix is read afterwards, so it must lie outside the
            // bytes written here.
            std::memmove(dst, src, n);
            std::memcpy(dst + n, suffix, m);
            dst[n + m] = '\0';
        }
    }
    if (point != 0) {
        diag::record_error("A", 3, 40, point);
        return -1;
    }
    return 0;
}

void trailing_sep(char *path, std::int8_t mode, std::size_t path_size) noexcept {
    diag::set_func_tag("A", 3, 43);
    platform::path_parts parts;
    if (path == nullptr || !platform::split_path(path, parts)) return;
    if (mode == 1) {
        // "C:\" stops here, since "C:" alone would no longer name the root; a relative "dir\" goes
        // on and becomes "dir".
        if (platform::is_separator(parts.dir[0]) && parts.name[0] == '\0' && parts.ext[0] == '\0') return;
        if (platform::ends_in_separator(path)) path[std::strlen(path) - 1] = '\0';
        return;
    }
    if (parts.dir[0] == '\0' && parts.name[0] == '\0' && parts.ext[0] == '\0') return;
    // copy_append looks only for a backslash and would turn "a/" into "a/\".
    if (platform::ends_in(path, '/')) return;
    char work[platform::path_max + 1];
    // The smaller size bounds both work and the copy back into path; a refusal still records the
    // error of copy_append.
    if (copy_append(path, '\\', "\\", work, 1, std::min(path_size, sizeof work)) == 0) std::strcpy(path, work);
}

}  // namespace brodix1d
