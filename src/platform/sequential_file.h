// A file read once from start to end, in large blocks, for code that owns the file alone (no other object sees
// its position).  The system is told that the reads are sequential.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brodix1d::platform {

// The block size that suits the reads.
inline constexpr std::size_t sequential_block = 256 * 1024;

// Opens the file for reading: a handle, or -1.  The name is taken as the runtime's stream open takes it
// (through host_file_name, so a drive form is understood).
std::int64_t sequential_open(const char *name) noexcept;
// Reads up to size bytes: the count read, 0 at the end of the file, -1 on failure.  An interrupted read is
// retried; a short count is no end (pipes and terminals deliver what they have).
std::int64_t sequential_read(std::int64_t h, void *buffer, std::size_t size) noexcept;
// The length of the file when it is a regular file, whose parts can be read at given offsets; -1 for anything
// else (a pipe, a FIFO, a terminal, a device).  Files in /proc are regular and report 0.
std::int64_t sequential_length(std::int64_t h) noexcept;
// Whether a file read in two parts by two threads at once is faster than one read in order.  POSIX pread runs
// the two at once.  Windows runs the reads of a handle opened for synchronous I/O one after the other, and under
// wine a read that names its offset (OVERLAPPED) costs a call to its server each time: the checksum of a cached
// 256 MiB file took 1.7 to 2.5 times as long as a plain ReadFile loop, against 1.0 to 1.2 read in order (and
// 1.1 to 1.4 with two handles read at once without OVERLAPPED).  The tests force the split on every system.
#if defined(_WIN32)
inline constexpr bool sequential_parallel_reads = false;
#else
inline constexpr bool sequential_parallel_reads = true;
#endif
// Reads up to size bytes at the given offset, for code that reads two parts of a regular file at once from two
// threads: the count read, 0 at the end of the file, -1 on failure.  Mixed with sequential_read, the handle's
// position afterwards is unspecified.
std::int64_t sequential_read_at(std::int64_t h, void *buffer, std::size_t size, std::uint64_t offset) noexcept;
// Releases the handle.
void sequential_close(std::int64_t h) noexcept;

}  // namespace brodix1d::platform
