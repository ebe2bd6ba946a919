/*
 * Serves blocks from the nothrow operator new and can make chosen requests fail. Each heap_alloc
 * first advances a shared counter, and the arming calls store a position on that counter for later
 * requests to be compared with.
 */
#include "platform/heap.h"

#include <new>

namespace brodix1d::platform {
namespace {

std::uint64_t g_requests = 0;
std::uint64_t g_fail_at = 0;  // request number that fails; 0: none
bool g_fail_onwards = false;  // every request from g_fail_at on fails

bool should_fail() noexcept {
    ++g_requests;
    if (g_fail_at == 0) return false;
    if (g_requests == g_fail_at) {
        if (!g_fail_onwards) g_fail_at = 0;
        return true;
    }
    return g_fail_onwards && g_requests > g_fail_at;
}

}  // namespace

void *heap_alloc(std::size_t bytes) noexcept {
    if (should_fail()) return nullptr;
    return ::operator new(bytes == 0 ? 1 : bytes, std::nothrow);
}

void heap_free(void *block) noexcept { ::operator delete(block); }

void heap_fail_nth(std::uint32_t n) noexcept {
    // The stored number is absolute: after 10 requests, n = 1 stores 11, which the next heap_alloc
    // reaches.
    g_fail_at = n == 0 ? 0 : g_requests + n;
    g_fail_onwards = false;
}

void heap_fail_from(std::uint32_t n) noexcept {
    g_fail_at = n == 0 ? 0 : g_requests + n;
    g_fail_onwards = g_fail_at != 0;
}

void heap_fail_reset() noexcept {
    g_fail_at = 0;
    g_fail_onwards = false;
}

std::uint64_t heap_requests() noexcept { return g_requests; }

}  // namespace brodix1d::platform
