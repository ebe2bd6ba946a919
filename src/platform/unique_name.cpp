#include "platform/unique_name.h"

#include <cstring>

namespace brodix1d::platform {
namespace {

constexpr std::size_t tail = 6;

char digit32(std::uint32_t v) noexcept { return static_cast<char>(v < 10 ? '0' + v : 'a' + (v - 10)); }

}  // namespace

void unique_candidate(char *templ, std::uint32_t pid, int index) noexcept {
    char *t = templ + std::strlen(templ) - tail;
    t[0] = index == 0 ? '0' : static_cast<char>('a' + index - 1);
    t[1] = digit32(pid & 31U);
    t[2] = '.';
    t[3] = digit32((pid >> 5) & 31U);
    t[4] = digit32((pid >> 10) & 31U);
    t[5] = digit32((pid >> 15) & 31U);
}

std::int32_t make_unique_name(char *templ, const char *dir) noexcept {
    if (templ == nullptr) return -1;
    const std::size_t len = std::strlen(templ);
    if (len < tail || std::strspn(templ + len - tail, "X") != tail) return -1;
    const std::uint32_t pid = process_number();
    for (int i = 0; i < unique_candidates; ++i) {
        unique_candidate(templ, pid, i);
        if (!name_exists(templ, dir)) return 0;
    }
    std::memset(templ + len - tail, 'X', tail);
    return -1;
}

}  // namespace brodix1d::platform
