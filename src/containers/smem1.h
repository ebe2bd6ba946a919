// smem1_t<T>: owns at most one heap block of T.  Never throws; failures are reported by result and `status`.
#pragma once

#include <cstdint>
#include <cstring>

#include "containers/block_request.h"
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
    // A block of strlen(text) + 1 elements holding the bytes of the text and its zero byte; a null text counts as
    // an empty one.
    explicit smem1_t(const char *text) noexcept {
        if (text == nullptr) text = "";
        const std::size_t n = std::strlen(text) + 1;
        if (n > static_cast<std::size_t>(INT32_MAX)) {
            count = INT32_MAX;
            status = smem_alloc_failed;
            return;
        }
        if (alloc(static_cast<std::int32_t>(n)) == 0) std::memcpy(block, text, n);
    }
    smem1_t(const smem1_t &) = delete;
    smem1_t &operator=(const smem1_t &) = delete;
    ~smem1_t() {
        if (allocated == 1) platform::heap_free(block);
    }

    int alloc() noexcept { return alloc(default_count); }

    // A negative count, or one whose byte size no 32-bit process could obtain, is a failed request (-1902); the
    // heap is not asked for it.
    int alloc(std::int32_t n) noexcept {
        count = n;
        if (allocated == 1) {
            status = smem_already_held;
            return -1;
        }
        void *p = n < 0 ? nullptr : request_block(static_cast<std::uint64_t>(n), sizeof(T));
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

    // The held block; null before the first successful alloc and after release.
    T *data() const noexcept { return block; }
    T *at(std::int32_t index) const noexcept { return block + index; }
};

// The library's instances: the two byte types it uses, and one 16-bit and two 32-bit element types.
extern template class smem1_t<char>;
extern template class smem1_t<unsigned char>;
extern template class smem1_t<std::uint16_t>;
extern template class smem1_t<std::int32_t>;
extern template class smem1_t<std::uint32_t>;

}  // namespace brodix1d
