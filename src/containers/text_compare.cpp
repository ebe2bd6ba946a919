/*
 * Orders two zero-terminated texts by raw bytes or by character codes, each with or without case
 * folding. compare_by clamps a number into the table's range and calls the comparer found there.
 * The two code-based comparers share one walk and differ only in the fold they pass to it.
 */
#include "containers/text_compare.h"

#include "containers/clamp.h"
#include "containers/sjis.h"

namespace brodix1d {
namespace {

const unsigned char *bytes(const char *t) noexcept { return reinterpret_cast<const unsigned char *>(t); }

// Walks both texts by character codes, mapped by fold, and answers -1, 0 or 1.
template <typename Fold>
std::int32_t compare_codes(const char *a, const char *b, Fold fold) noexcept {
    const unsigned char *pa = bytes(a);
    const unsigned char *pb = bytes(b);
    for (;;) {
        int used_a = 0;
        int used_b = 0;
        const std::uint32_t ca = fold(sjis::read_code(pa, used_a));
        const std::uint32_t cb = fold(sjis::read_code(pb, used_b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
        pa += used_a;
        pb += used_b;
    }
}

}  // namespace

std::int32_t cmp_exact(const char *a, const char *b) noexcept {
    const unsigned char *pa = bytes(a);
    const unsigned char *pb = bytes(b);
    for (;; ++pa, ++pb) {
        // Bytes are read as unsigned, so 0x80 sorts above 0x7F. Testing *pb alone is enough for
        // the end: with d at 0, both texts end together.
        const int d = *pa - *pb;
        if (d != 0 || *pb == 0) return d;
    }
}

std::int32_t cmp_mb(const char *a, const char *b) noexcept {
    return compare_codes(a, b, [](std::uint32_t c) { return c; });
}

std::int32_t cmp_nocase(const char *a, const char *b) noexcept {
    const unsigned char *pa = bytes(a);
    const unsigned char *pb = bytes(b);
    for (;; ++pa, ++pb) {
        const unsigned char fa = sjis::fold_byte(*pa);
        const unsigned char fb = sjis::fold_byte(*pb);
        if (fa != fb || fa == 0) return fa - fb;
    }
}

std::int32_t cmp_mb_nocase(const char *a, const char *b) noexcept { return compare_codes(a, b, sjis::fold_code); }

const text_comparer compare_table[4] = {cmp_exact, cmp_mb, cmp_nocase, cmp_mb_nocase};

std::int32_t compare_by(const char *a, const char *b, std::int32_t kind) noexcept {
    // A kind out of range takes the nearest entry: -1 selects cmp_exact and 7 selects
    // cmp_mb_nocase.
    return compare_table[clamp(0, kind, 3)](a, b);
}

}  // namespace brodix1d
