// Copying path texts with or without a last character, and the trailing backslash of a path.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brodix1d {

// Size of the path buffers these functions fill, terminating NUL included.
inline constexpr std::size_t path_buffer_size = 260;

// Copies src into dst (dst_size bytes) without its last character when that is c.  Returns the length of src;
// when src does not fit in dst, dst is left empty (so a result of dst_size or more tells the copy was refused).
// A null src counts as empty.  No tag.
std::int32_t copy_strip_last(const char *src, char c, char *dst, std::size_t dst_size = path_buffer_size) noexcept;

// Copies src into dst and appends suffix when src does not end in c (flag 1) or when it does (any other flag).
// Enters with A0003:0039 and records A0003:0040 before returning -1: point 1 no src, 2 no suffix, 3 empty src,
// 4 no dst or the result does not fit in dst_size bytes (dst is left as it was).
std::int32_t copy_append(const char *src, char c, const char *suffix, char *dst, std::int8_t flag,
                         std::size_t dst_size = path_buffer_size) noexcept;

// Mode 1 removes one trailing separator unless the path is a rooted directory (its directory part begins with
// a separator and it has no name); any other mode ensures one unless the path is empty or a bare drive.  A
// separator is a backslash or a slash; an added one is a backslash, and only when the result fits in
// path_size bytes.  Tagged A0003:0043.
void trailing_sep(char *path, std::int8_t mode, std::size_t path_size = path_buffer_size) noexcept;

}  // namespace brodix1d
