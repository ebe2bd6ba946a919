// The text comparers and searchers over any two texts: each comparer is antisymmetric and answers 0 for a text
// against itself; the byte comparers agree with a plain byte model; every searcher answers null or a place inside
// the text where the pattern (under its folding) stands; the character walkers stay inside the text.
#include <cstdint>
#include <cstring>
#include <string>

#include "containers/sjis.h"
#include "containers/text_compare.h"
#include "containers/text_search.h"
#include "fuzz_input.h"

namespace brodix1d::fuzzing {
namespace {

int sign(std::int32_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

bool equal_folded(const char *a, const char *b, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
        if (sjis::fold_byte(static_cast<unsigned char>(a[k])) != sjis::fold_byte(static_cast<unsigned char>(b[k])))
            return false;
    }
    return true;
}

// Whether the first occurrence found by a plain byte search (folded or not) is at r.
const char *plain_search(const char *h, const char *p, bool nocase) {
    const std::size_t hn = std::strlen(h);
    const std::size_t pn = std::strlen(p);
    for (std::size_t k = 0; k + pn <= hn; ++k) {
        if (nocase ? equal_folded(h + k, p, pn) : std::memcmp(h + k, p, pn) == 0) return h + k;
    }
    return nullptr;
}

}  // namespace

void run(input &in) {
    const std::string a = in.text(2000);
    const std::string b = in.text(200);
    const char *ta = a.c_str();
    const char *tb = b.c_str();

    for (int kind = 0; kind < 4; ++kind) {
        const text_comparer cmp = compare_table[kind];
        FUZZ_CHECK(sign(cmp(ta, tb)) == -sign(cmp(tb, ta)));
        FUZZ_CHECK(cmp(ta, ta) == 0);
        FUZZ_CHECK(compare_by(ta, tb, kind) == cmp(ta, tb));
    }
    // The byte comparers against a byte model (strcmp compares unsigned bytes).
    FUZZ_CHECK(sign(cmp_exact(ta, tb)) == sign(std::strcmp(ta, tb)));
    std::string fa = a, fb = b;
    for (char &c : fa) c = static_cast<char>(sjis::fold_byte(static_cast<unsigned char>(c)));
    for (char &c : fb) c = static_cast<char>(sjis::fold_byte(static_cast<unsigned char>(c)));
    FUZZ_CHECK(sign(cmp_nocase(ta, tb)) == sign(std::strcmp(fa.c_str(), fb.c_str())));
    FUZZ_CHECK(sign(cmp_nocase(ta, tb)) == sign(cmp_exact(fa.c_str(), fb.c_str())));

    const std::size_t an = a.size();
    // The folded character searcher walks whole characters: a lead byte just before the end of the pattern
    // belongs to no character and takes no room in the text.
    const std::size_t pattern_chars_bytes = static_cast<std::size_t>(mb_advance(tb, mb_count(tb)) - tb);
    for (int kind = 0; kind < 4; ++kind) {
        const std::size_t bn = kind == 3 ? pattern_chars_bytes : b.size();
        const char *r = search_table[kind](ta, tb);
        FUZZ_CHECK(search_by(ta, tb, kind) == r);
        const bool nocase = (kind & 2) != 0;
        if (r == nullptr) {
            // The character-boundary searchers may miss a byte match that starts inside a character; the byte
            // searchers miss nothing.
            if ((kind & 1) == 0) FUZZ_CHECK(plain_search(ta, tb, nocase) == nullptr);
            FUZZ_CHECK(bn != 0);
            continue;
        }
        FUZZ_CHECK(r >= ta && r + bn <= ta + an);
        if ((kind & 1) == 0) {
            FUZZ_CHECK(r == plain_search(ta, tb, nocase));
        } else if (!nocase) {
            FUZZ_CHECK(std::memcmp(r, tb, bn) == 0);
        }
        if (bn == 0) FUZZ_CHECK(r == ta);
    }

    const std::size_t chars = mb_count(ta);
    FUZZ_CHECK(chars <= an);
    const std::size_t n = in.choice(64);
    const char *past = mb_advance(ta, n);
    FUZZ_CHECK(past >= ta && past <= ta + an);
    FUZZ_CHECK(mb_advance(ta, chars + 1) <= ta + an);
    FUZZ_CHECK(sign(mb_ncmp_nocase(ta, tb, n)) == -sign(mb_ncmp_nocase(tb, ta, n)));
    FUZZ_CHECK(sign(ncmp_nocase(ta, tb, n)) == -sign(ncmp_nocase(tb, ta, n)));
    FUZZ_CHECK(ncmp_nocase(ta, ta, n) == 0 && mb_ncmp_nocase(ta, ta, n) == 0);
}

}  // namespace brodix1d::fuzzing
