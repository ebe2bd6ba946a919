// The module heap: every block of the module comes from here.
//
// Requests never throw: a request of 0 bytes is served as 1 byte and a failure yields a null pointer, which the
// caller turns into its own status code.  Tests can make a chosen request fail to reach out-of-memory paths.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brodix1d::platform {

void *heap_alloc(std::size_t bytes) noexcept;
void heap_free(void *block) noexcept;

// Failure injection, for tests.  heap_fail_nth(n) makes the n-th request from now fail (1 = the next one), once;
// heap_fail_from(n) makes the n-th request and every one after it fail until heap_fail_reset().
// heap_requests() counts every request made since the process started (failed ones included), so a test can
// measure how many requests an operation makes and then fail each of them in turn.
void heap_fail_nth(std::uint32_t n) noexcept;
void heap_fail_from(std::uint32_t n) noexcept;
void heap_fail_reset() noexcept;
std::uint64_t heap_requests() noexcept;

}  // namespace brodix1d::platform
