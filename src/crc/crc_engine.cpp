#include "crc/crc_engine.h"

#include <atomic>
#include <cstring>

#include "crc/crc_clmul.h"
#include "crc/crc_slicing.h"
#include "crc/crc_tables.h"
#include "platform/environment.h"

namespace brodix1d::crc_engine {
namespace {

// The engine chosen by the processor and the environment, with the feature set it was chosen for (switched-off
// features taken away): {features in the high word, kind + 1 in the low}, 0 before the first choice.  One load
// tells whether the choice still holds; once features are switched off, the next call chooses again.
std::atomic<std::uint64_t> chosen{0};

// The engine forced by a test (-1: none); it holds while the processor features it needs stay on.
constexpr int unforced = -1;
std::atomic<int> forced{unforced};

crc_clmul::width width_of(kind k) noexcept { return static_cast<crc_clmul::width>(static_cast<int>(k)); }

kind best_supported_up_to(kind k) noexcept {
    int i = static_cast<int>(k);
    while (i > 0 && !supported(static_cast<kind>(i))) --i;
    return static_cast<kind>(i);
}

kind choose() noexcept {
    char value[32];
    const std::int32_t len = platform::environment_value("BRODIX1D_CRC_ENGINE", value, sizeof value);
    if (len > 0 && static_cast<std::size_t>(len) < sizeof value)
        for (kind k : all_kinds)
            if (std::strcmp(value, name(k)) == 0) return best_supported_up_to(k);
    return best_supported_up_to(kind::vpclmul512);
}

std::uint64_t choice_for(platform::cpu_feature_set have, kind k) noexcept {
    return std::uint64_t{have} << 32 | static_cast<std::uint32_t>(static_cast<int>(k) + 1);
}

kind current() noexcept {
    const int f = forced.load(std::memory_order_relaxed);
    if (f != unforced && supported(static_cast<kind>(f))) return static_cast<kind>(f);
    const platform::cpu_feature_set have = platform::cpu_features();
    const std::uint64_t c = chosen.load(std::memory_order_relaxed);
    if (c != 0 && (c >> 32) == have) return static_cast<kind>(static_cast<int>(c & 0xFFu) - 1);
    const kind k = choose();
    chosen.store(choice_for(have, k), std::memory_order_relaxed);
    return k;
}

// With complement_first, bytes 0 and 1 count as complemented: the folding engines take that into their first
// block, the tables take those two bytes one by one.
template <typename Reg>
Reg update(const unsigned char *p, std::size_t n, Reg r, bool msb_first, bool complement_first) noexcept {
    const kind k = current();
    if (k != kind::portable && n >= crc_clmul::min_bytes) {
        const crc_clmul::width w = width_of(k);
        if constexpr (sizeof(Reg) == 2)
            return crc_clmul::update16(w, p, n, r, msb_first, complement_first);
        else
            return crc_clmul::update32(w, p, n, r, msb_first, complement_first);
    }
    const Reg *set = crc_tables::set_of(r, msb_first);
    if (complement_first)
        for (std::size_t i = 0; i < 2 && n > 0; ++i, ++p, --n) r = crc_slicing::step(set, r, *p ^ 0xFFu, msb_first);
    return crc_slicing::update<Reg>(set, p, n, r, msb_first);
}

template <typename Reg>
Reg variant(const unsigned char *p, std::size_t n, Reg init, bool msb_first, bool inverted) noexcept {
    const Reg r = update<Reg>(p, n, init, msb_first, inverted);
    return inverted ? static_cast<Reg>(~r) : r;
}

}  // namespace

const char *name(kind k) noexcept {
    switch (k) {
        case kind::portable:
            return "portable";
        case kind::pclmul:
            return "pclmul";
        case kind::vpclmul256:
            return "vpclmul256";
        case kind::vpclmul512:
            return "vpclmul512";
    }
    return "portable";
}

bool built(kind k) noexcept { return k == kind::portable || crc_clmul::built(width_of(k)); }

platform::cpu_feature_set needs(kind k) noexcept { return k == kind::portable ? 0 : crc_clmul::needs(width_of(k)); }

bool supported(kind k) noexcept { return k == kind::portable || crc_clmul::available(width_of(k)); }

kind active() noexcept { return current(); }

bool force(kind k) noexcept {
    if (!supported(k)) return false;
    forced.store(static_cast<int>(k), std::memory_order_relaxed);
    return true;
}

void reset() noexcept {
    forced.store(unforced, std::memory_order_relaxed);
    chosen.store(0, std::memory_order_relaxed);
}

std::uint16_t update16(const unsigned char *p, std::size_t n, std::uint16_t r, bool msb_first) noexcept {
    return update<std::uint16_t>(p, n, r, msb_first, false);
}

std::uint32_t update32(const unsigned char *p, std::size_t n, std::uint32_t r, bool msb_first) noexcept {
    return update<std::uint32_t>(p, n, r, msb_first, false);
}

std::uint16_t crc16(const unsigned char *p, std::size_t n, std::uint16_t init, bool msb_first, bool inverted) noexcept {
    return variant<std::uint16_t>(p, n, init, msb_first, inverted);
}

std::uint32_t crc32(const unsigned char *p, std::size_t n, std::uint32_t init, bool msb_first, bool inverted) noexcept {
    return variant<std::uint32_t>(p, n, init, msb_first, inverted);
}

}  // namespace brodix1d::crc_engine
