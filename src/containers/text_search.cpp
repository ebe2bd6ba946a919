/*
 * Finds a pattern in a zero-terminated text by bytes or by Shift-JIS characters, with or without
 * case folding; search_by picks the searcher from a table. The exact searchers match bytes in
 * place, while the folding ones try successive starts and leave the comparison to the
 * length-bounded comparers. A match is a pointer into h itself, so it is valid only as long as
 * that text.
 */
#include "containers/text_search.h"

#include <cstring>

#include "containers/clamp.h"
#include "containers/sjis.h"

namespace brodix1d {
namespace {

const unsigned char *bytes(const char *t) noexcept { return reinterpret_cast<const unsigned char *>(t); }

}  // namespace

std::size_t mb_count(const char *t) noexcept {
    std::size_t n = 0;
    const unsigned char *p = bytes(t);
    // The comma operator lets read_code set used before it is tested; 0 there marks the end of the
    // text.
    for (int used = 0; sjis::read_code(p, used), used != 0; p += used) ++n;
    return n;
}

const char *mb_advance(const char *t, std::size_t n) noexcept {
    if (t == nullptr) return nullptr;
    const unsigned char *p = bytes(t);
    for (int used = 0; n > 0 && (sjis::read_code(p, used), used != 0); --n) p += used;
    return reinterpret_cast<const char *>(p);
}

std::int32_t mb_ncmp_nocase(const char *a, const char *b, std::size_t n) noexcept {
    const unsigned char *pa = bytes(a);
    const unsigned char *pb = bytes(b);
    for (; n > 0; --n) {
        int used_a = 0;
        int used_b = 0;
        const std::uint32_t ca = sjis::fold_code(sjis::read_code(pa, used_a));
        const std::uint32_t cb = sjis::fold_code(sjis::read_code(pb, used_b));
        if (ca != cb) return ca < cb ? -1 : 1;
        // Equal codes of 0 mean that both texts have ended, so the walk stops before either
        // pointer passes its terminator.
        if (ca == 0) return 0;
        pa += used_a;
        pb += used_b;
    }
    return 0;
}

std::int32_t ncmp_nocase(const char *a, const char *b, std::size_t n) noexcept {
    const unsigned char *pa = bytes(a);
    const unsigned char *pb = bytes(b);
    for (; n > 0; --n, ++pa, ++pb) {
        const unsigned char fa = sjis::fold_byte(*pa);
        const unsigned char fb = sjis::fold_byte(*pb);
        if (fa != fb) return fa - fb;
        if (fa == 0) return 0;
    }
    return 0;
}

const char *find_exact(const char *h, const char *p) noexcept {
    if (*p == '\0') return h;
    for (; *h != '\0'; ++h) {
        std::size_t i = 0;
        while (p[i] != '\0' && h[i] == p[i]) ++i;
        if (p[i] == '\0') return h;
        if (h[i] == '\0') return nullptr;  // the rest of h is shorter than the pattern
    }
    return nullptr;
}

const char *find_mb(const char *h, const char *p) noexcept {
    if (*p == '\0') return h;
    const std::size_t lh = std::strlen(h);
    const std::size_t lp = std::strlen(p);
    if (lh == 0 || lh < lp) return nullptr;
    const unsigned char *const last = bytes(h) + (lh - lp);
    for (const unsigned char *q = bytes(h); q <= last;) {
        std::size_t i = 0;
        while (p[i] != '\0' && q[i] == bytes(p)[i]) ++i;
        if (p[i] == '\0') return reinterpret_cast<const char *>(q);
        // Stepping over a whole character keeps a trail byte from starting a match: in 83 5C 5C
        // the pattern 5C is found at offset 2, where find_exact gives 1. The test of q[1] keeps
        // the step from jumping over the terminator.
        q += sjis::is_lead(q[0]) && q[1] != 0 ? 2 : 1;
    }
    return nullptr;
}

const char *find_nocase(const char *h, const char *p) noexcept {
    const std::size_t lh = std::strlen(h);
    const std::size_t lp = std::strlen(p);
    if (lp > lh) return nullptr;
    // The length check above keeps this unsigned subtraction from wrapping. An empty pattern
    // compares zero bytes and so matches at i = 0.
    for (std::size_t i = 0; i <= lh - lp; ++i) {
        if (ncmp_nocase(h + i, p, lp) == 0) return h + i;
    }
    return nullptr;
}

const char *find_mb_nocase(const char *h, const char *p) noexcept {
    const std::size_t ch = mb_count(h);
    const std::size_t cp = mb_count(p);
    if (cp > ch) return nullptr;
    const char *q = h;
    // Both counts are characters, not bytes: with 5 in h and 2 in p, starts 0 to 3 are tried.
    for (std::size_t i = 0; i <= ch - cp; ++i) {
        if (mb_ncmp_nocase(q, p, cp) == 0) return q;
        q = mb_advance(q, 1);
    }
    return nullptr;
}

const text_searcher search_table[4] = {find_exact, find_mb, find_nocase, find_mb_nocase};

const char *search_by(const char *h, const char *p, std::int32_t kind) noexcept {
    return search_table[clamp(0, kind, 3)](h, p);
}

}  // namespace brodix1d
