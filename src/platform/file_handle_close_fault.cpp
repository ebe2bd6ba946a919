// The injected failure of handle_close, shared by the backends.
#include "platform/file_handle.h"

namespace brodix1d::platform {
namespace {

std::uint32_t g_closes_until_failure = 0;  // 0: none injected

}  // namespace

void handle_close_fail_nth(std::uint32_t n) noexcept { g_closes_until_failure = n; }

bool handle_close_should_fail() noexcept {
    if (g_closes_until_failure == 0) return false;
    return --g_closes_until_failure == 0;
}

}  // namespace brodix1d::platform
