#include "platform/unique_name.h"

#include <cstring>

#include "platform/random_source.h"

namespace brodix1d::platform {
namespace {

constexpr std::size_t tail = 6;
constexpr std::uint32_t name_mask = unique_name_count - 1;

char digit32(std::uint32_t v) noexcept { return static_cast<char>(v < 10 ? '0' + v : 'a' + (v - 10)); }

name_state system_lookup(const char *name, const char *dir, void *) noexcept { return look_up_name(name, dir); }

}  // namespace

void unique_candidate(char *templ, std::uint32_t value) noexcept {
    char *t = templ + std::strlen(templ) - tail;
    t[0] = digit32(value & 31U);
    t[1] = digit32((value >> 5) & 31U);
    t[2] = '.';
    t[3] = digit32((value >> 10) & 31U);
    t[4] = digit32((value >> 15) & 31U);
    t[5] = digit32((value >> 20) & 31U);
}

std::int32_t make_unique_name(char *templ, const char *dir) noexcept {
    return make_unique_name(templ, dir, system_lookup, nullptr);
}

std::int32_t make_unique_name(char *templ, const char *dir, name_lookup lookup, void *context) noexcept {
    if (templ == nullptr || lookup == nullptr) return -1;
    const std::size_t len = std::strlen(templ);
    if (len < tail || std::strspn(templ + len - tail, "X") != tail) return -1;
    // A random first name and a random odd step: an odd step is prime to the power of two that counts the names,
    // so the walk meets every name once before it comes back to the first.
    std::uint32_t draw[2];
    if (!random_bytes(draw, sizeof draw)) return -1;
    std::uint32_t value = draw[0] & name_mask;
    const std::uint32_t step = (draw[1] & name_mask) | 1U;
    std::memset(draw, 0, sizeof draw);
    for (std::uint32_t i = 0; i < unique_name_count; ++i, value = (value + step) & name_mask) {
        unique_candidate(templ, value);
        const name_state state = lookup(templ, dir, context);
        if (state == name_state::free) return 0;
        if (state == name_state::unknown) break;
    }
    std::memset(templ + len - tail, 'X', tail);
    return -1;
}

}  // namespace brodix1d::platform
