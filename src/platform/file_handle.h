// Low-level file handles of the C runtime, as the file class uses them.
//
// Open flags and permission values are the class's own (below); each backend translates them to the values of
// its system.  Every call answers -1 on failure.
#pragma once

#include <cstdint>

namespace brodix1d::platform {

// Open flags.  The access field (bits 0 and 1) holds one of the three access values.
inline constexpr std::int32_t open_read_only = 0x0000;
inline constexpr std::int32_t open_write_only = 0x0001;
inline constexpr std::int32_t open_read_write = 0x0002;
inline constexpr std::int32_t open_access_mask = 0x0003;
inline constexpr std::int32_t open_create = 0x0100;     // create the file if it does not exist
inline constexpr std::int32_t open_truncate = 0x0200;   // cut an existing file to length 0
inline constexpr std::int32_t open_exclusive = 0x0400;  // with open_create: fail if the file exists
inline constexpr std::int32_t open_append = 0x0800;     // every write goes to the end of the file
inline constexpr std::int32_t open_text = 0x4000;       // the runtime converts line ends itself
inline constexpr std::int32_t open_binary = 0x8000;     // no conversion by the runtime

// Permission of a created file.  Without perm_write it is created read-only.
inline constexpr std::int32_t perm_write = 0x0080;
inline constexpr std::int32_t perm_read = 0x0100;

// The handle, or -1.  The name passes through host_file_name, so a drive form is understood.
std::int32_t handle_open(const char *name, std::int32_t flags, std::int32_t permission) noexcept;
// 0, or -1.  The handle is released in either case.
int handle_close(std::int32_t h) noexcept;
// 1 when the position is at or past the length, 0 before it, -1 on failure.
int handle_eof(std::int32_t h) noexcept;
// The new position, or -1.  origin: 0 start, 1 current position, 2 end.
std::int64_t handle_seek(std::int32_t h, std::int32_t offset, int origin) noexcept;
// The current position, or -1.
std::int64_t handle_tell(std::int32_t h) noexcept;
// The length of the file behind the handle, or -1.
std::int64_t handle_length(std::int32_t h) noexcept;
// Bytes transferred (0 at the end of the file), or -1.  A count above the largest signed 32-bit value is cut to it.
std::int32_t handle_read(std::int32_t h, void *buffer, std::uint32_t count) noexcept;
std::int32_t handle_write(std::int32_t h, const void *buffer, std::uint32_t count) noexcept;

// Failure injection, for tests: handle_close_fail_nth(n) makes the n-th handle_close from now (1 = the next one)
// report failure, once.  That close still releases the handle, as a close that the system reports as failed
// (a delayed write error, say) does.  handle_close_should_fail() is the backends' side: true for the close to
// report as failed.
void handle_close_fail_nth(std::uint32_t n) noexcept;
bool handle_close_should_fail() noexcept;

}  // namespace brodix1d::platform
