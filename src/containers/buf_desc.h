// A buffer descriptor: a byte count and the address of the first byte.  It does not own the bytes.
#pragma once

#include <cstdint>

namespace brodix1d {

struct buf_desc {
    std::int32_t length;  // byte count, never negative
    unsigned char *base;  // first byte; not owned

    buf_desc() noexcept { clear(); }
    buf_desc(std::int32_t n, unsigned char *p) noexcept : length(n), base(p) {}

    int clear() noexcept {
        length = 0;
        base = nullptr;
        return 0;
    }
    unsigned char *data() const noexcept { return base; }
    unsigned char *at(std::int32_t offset) const noexcept { return base + offset; }
};

}  // namespace brodix1d
