// Fails a chosen heap request for the lifetime of a scope, and restores normal service afterwards.
#pragma once

#include <cstdint>

#include "platform/heap.h"

namespace brodix1d::testing {

class failing_request {
public:
    // The n-th request from now fails (1 = the next one); with onwards, every request after it fails too.
    explicit failing_request(std::uint32_t n = 1, bool onwards = false) noexcept {
        if (onwards) {
            platform::heap_fail_from(n);
        } else {
            platform::heap_fail_nth(n);
        }
    }
    ~failing_request() { platform::heap_fail_reset(); }
    failing_request(const failing_request &) = delete;
    failing_request &operator=(const failing_request &) = delete;
};

}  // namespace brodix1d::testing
