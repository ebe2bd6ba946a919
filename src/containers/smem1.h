// smem1_t<T>: owns at most one heap block of T.  Never throws; failures are reported by result and `status`.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/heap.h"

namespace brodix1d {

inline constexpr std::int32_t smem_alloc_failed = -1902;
inline constexpr std::int32_t smem_already_held = -1903;
inline constexpr std::int32_t smem_none_held = -1904;

template <typename T>
class smem1_t {
public:
    std::int32_t default_count = 8192;  // count that alloc() requests
    std::uint8_t allocated = 0;         // 1 while a block is held
    T *block = nullptr;                 // the held block; null while none is held
    std::int32_t count = 0;             // count of the latest request, refused ones too
    std::int32_t status = 0;            // last error code; never reset by a success

    smem1_t() noexcept = default;
    explicit smem1_t(std::int32_t n) noexcept { alloc(n); }
    explicit smem1_t(const char *text) noexcept {
        const std::size_t n = std::strlen(text) + 1;
        if (alloc(static_cast<std::int32_t>(n)) == 0) std::memcpy(block, text, n);
    }
    smem1_t(const smem1_t &) = delete;
    smem1_t &operator=(const smem1_t &) = delete;
    ~smem1_t() {
        if (allocated == 1) platform::heap_free(block);
    }

    int alloc() noexcept { return alloc(default_count); }

    int alloc(std::int32_t n) noexcept {
        count = n;
        if (allocated == 1) {
            status = smem_already_held;
            return -1;
        }
        // The count is taken as unsigned, as the heap request does; a negative count asks for a huge block.
        const std::size_t bytes = static_cast<std::size_t>(static_cast<std::uint32_t>(n)) * sizeof(T);
        void *p = platform::heap_alloc(bytes);
        if (p == nullptr) {
            block = nullptr;
            status = smem_alloc_failed;
            return -1;
        }
        block = static_cast<T *>(p);
        allocated = 1;
        return 0;
    }

    int release() noexcept {
        if (allocated != 1) {
            status = smem_none_held;
            return -1;
        }
        platform::heap_free(block);
        block = nullptr;
        allocated = 0;
        return 0;
    }

    T *data() const noexcept { return block; }
    T *at(std::int32_t index) const noexcept { return block + index; }
};

}  // namespace brodix1d
