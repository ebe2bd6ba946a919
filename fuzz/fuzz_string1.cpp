// string1 operation programs checked against a model built on std::string.
//
// The model keeps the text (the bytes before the first zero byte) and the recorded length, which may be larger:
// the bytes between the end of the text and the recorded length are zero bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "containers/string1.h"
#include "fuzz_input.h"
#include "platform/heap.h"

namespace brodix1d::fuzzing {
namespace {

// Runs programs of string1 operations decoded from the fuzz input and repeats them on a plain
// model that gives the expected result. The run function holds an array of strings and a matching
// array of models; a step picks two slots and an operation, applies it to the string and to the
// model, and then compares the pairs with same. Text and recorded length are modelled apart
// because several operations record more bytes than the text has. A string and its model must
// change together, or the comparison at the end of the step fails.
struct text_model {
    std::string text;
    // Must not fall below text.size(): raw() subtracts the two as unsigned numbers, and a smaller
    // value would wrap to a huge count of zero bytes.
    std::uint32_t len = 0;

    // The bytes up to the recorded length: the text and zero bytes.
    std::string raw() const { return text + std::string(len - text.size(), '\0'); }
};

// Without a zero byte, find gives npos and substr keeps the whole string.
std::string up_to_zero(const std::string &s) { return s.substr(0, s.find('\0')); }

// ASCII folding towards upper case, as the comparers fold.
char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }
std::string folded(std::string s) {
    for (char &c : s) c = fold(c);
    return s;
}

int sign(long long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Byte-wise comparison of unsigned bytes, as the exact and folded comparers do.
int compare_bytes(const std::string &a, const std::string &b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t k = 0; k < n; ++k) {
        // Through unsigned char, 0x80 sorts after 0x7F; where plain char is signed it would sort
        // before.
        const int d = static_cast<unsigned char>(a[k]) - static_cast<unsigned char>(b[k]);
        if (d != 0) return sign(d);
    }
    // With equal bytes up to the shorter size, the shorter string sorts first. The sizes are made
    // signed because an unsigned difference would wrap instead of going negative.
    return sign(static_cast<long long>(a.size()) - static_cast<long long>(b.size()));
}

void same(const string1 &s, const text_model &m) {
    FUZZ_CHECK(s.status == 0);
    FUZZ_CHECK(s.len == m.len);
    FUZZ_CHECK(std::string(s.text()) == m.text);
    // The buffer must hold the recorded length plus one zero byte, which the loop below reads.
    FUZZ_CHECK(s.cap >= s.len + 1u);
    // Zero bytes from the end of the text up to the recorded length and one past it.
    for (std::uint32_t k = static_cast<std::uint32_t>(m.text.size()); k <= m.len; ++k) FUZZ_CHECK(s.str[k] == 0);
}

// Insertion as the string does it: the first pos bytes of the text, the inserted text, the text from pos on.
void model_insert(text_model &m, std::uint32_t pos, const text_model &t) {
    if (pos > m.len || t.len == 0) return;
    // A pos among the zero bytes is clipped to the end of the text: "ab" of length 5 with "c"
    // inserted at 4 becomes "abc" of length 6.
    const std::string head = m.text.substr(0, pos < m.text.size() ? pos : m.text.size());
    const std::string tail = pos < m.text.size() ? m.text.substr(pos) : std::string();
    m.text = head + t.text + tail;
    // Grows by the recorded length, so inserting a single zero byte leaves the text alone and
    // still adds 1.
    m.len += t.len;
}

void model_erase(text_model &m, std::uint32_t pos, std::uint32_t n) {
    if (pos > m.len || n == 0) return;
    // Comparing n with what is left avoids pos + n, which would wrap for n = 0xFFFFFFFF. An erase
    // that reaches the end sets the length to pos even behind the text: "abc" of length 6 erased
    // from 4 to the end keeps its text and has length 4.
    if (n >= m.len - pos) {
        if (pos < m.text.size()) m.text.resize(pos);
        m.len = pos;
        return;
    }
    // An erase that stops before the end also drops the zero bytes from the length: "abc" of
    // length 6 with one byte erased at 1 becomes "ac" of length 2, not 5.
    std::string raw = m.raw();
    raw.erase(pos, n);
    m.text = up_to_zero(raw);
    m.len = static_cast<std::uint32_t>(m.text.size());
}

std::int32_t model_find(const text_model &m, const text_model &t, bool nocase) {
    // A pattern of length 0 is not found, but one made of zero bytes alone has an empty text,
    // which is found at 0.
    if (t.len == 0) return -1;
    const std::size_t p = nocase ? folded(m.text).find(folded(t.text)) : m.text.find(t.text);
    return p == std::string::npos ? -1 : static_cast<std::int32_t>(p);
}

// Erases the pattern's recorded length, not its text size: "b" of length 3 takes "bcd" out of
// "abcde".
void model_remove_first(text_model &m, const text_model &t) {
    const std::int32_t p = model_find(m, t, false);
    if (p >= 0) model_erase(m, static_cast<std::uint32_t>(p), t.len);
}

constexpr int slots = 3;

}  // namespace

void run(input &in) {
    string1 s[slots];
    text_model m[slots];
    while (!in.empty()) {
        // The order of these reads decides what program an input stands for, so reordering them
        // changes the meaning of stored inputs. The two slots may be the same, which exercises
        // operations of a string on itself.
        const std::uint32_t a = in.choice(slots);
        const std::uint32_t b = in.choice(slots);
        switch (in.choice(20)) {
            case 0: {
                const std::string t = in.text(300);
                s[a] = t.c_str();
                m[a] = {t, static_cast<std::uint32_t>(t.size())};
                break;
            }
            case 1: {
                const char c = static_cast<char>(in.byte());
                s[a].set_char(c);
                m[a] = {up_to_zero(std::string(1, c)), 1};
                break;
            }
            case 2: {
                const std::string t = in.bytes(300);
                const std::uint32_t n = in.choice(64);
                // The length becomes n even when the source is shorter: "ab" with n = 10 gives the
                // text "ab" and eight zero bytes.
                s[a].set_bytes(t.c_str(), n);
                // At most n bytes of the source, stopping at its zero byte (c_str ends the source).
                m[a] = {up_to_zero(t).substr(0, n), n};
                break;
            }
            case 3: {
                std::string counted = in.bytes(256);
                // One count byte and up to 256 data bytes. The zero fill supplies the rest when
                // the count exceeds the data read.
                unsigned char buffer[257] = {};
                const std::uint8_t n = in.byte();
                buffer[0] = n;
                std::memcpy(buffer + 1, counted.data(), counted.size() < 256 ? counted.size() : 256);
                s[a].set_counted(buffer);
                m[a] = {up_to_zero(std::string(reinterpret_cast<const char *>(buffer + 1), n)), n};
                break;
            }
            case 4: {
                const std::int32_t v = in.edgy_int32();
                s[a].set_long(v);
                m[a] = {std::to_string(v), static_cast<std::uint32_t>(std::to_string(v).size())};
                FUZZ_CHECK(s[a].to_long() == v);
                break;
            }
            case 5:
                s[a] = s[b];
                m[a] = m[b];
                break;
            case 6: {
                // Reaches two places past the recorded length, where the insertion must change
                // nothing.
                const std::uint32_t pos = in.choice(static_cast<std::uint32_t>(m[a].len + 3));
                s[a].insert(pos, s[b]);
                const text_model t = m[b];
                model_insert(m[a], pos, t);
                break;
            }
            case 7: {
                const text_model t = m[b];
                s[a] += s[b];
                // Appending is insertion at the recorded length, so the new text joins the old
                // text directly and the zero bytes move behind both.
                model_insert(m[a], m[a].len, t);
                break;
            }
            case 8: {
                const std::uint32_t pos = in.choice(static_cast<std::uint32_t>(m[a].len + 3));
                // The largest count tests an erase to the end, where pos + n would overflow.
                const std::uint32_t n = in.byte() == 0 ? 0xFFFFFFFFu : in.choice(40);
                s[a].erase(pos, n);
                model_erase(m[a], pos, n);
                break;
            }
            case 9: {
                const text_model t = m[b];
                s[a] -= s[b];
                model_remove_first(m[a], t);
                break;
            }
            case 10:
                s[a].make_empty();
                m[a] = {};
                break;
            case 11: {
                const std::uint32_t pos = in.choice(static_cast<std::uint32_t>(m[a].len + 3));
                const std::uint32_t n = in.choice(40);
                const string1 e = s[a].extract(pos, n);
                text_model x;
                if (n != 0 && pos <= m[a].len) {
                    const std::string from = pos < m[a].text.size() ? m[a].text.substr(pos) : std::string();
                    // The extract records the n asked for, even past the end: 10 bytes from
                    // position 1 of "abc" give "bc" of length 10.
                    x = {from.substr(0, n), n};
                }
                same(e, x);
                break;
            }
            case 12: {
                const string1 u = s[a].upper_copy();
                const string1 l = s[a].lower_copy();
                text_model um = m[a], lm = m[a];
                for (char &c : um.text) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
                for (char &c : lm.text) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
                same(u, um);
                same(l, lm);
                break;
            }
            case 13: {
                // Bit 0 alone selects folding in the model; the other bits vary freely and must
                // not alter the answer.
                const std::uint32_t options = in.byte();
                const bool nocase = (options & 1u) != 0;
                const int r = sign(s[a].compare(s[b], options));
                FUZZ_CHECK(r == (nocase ? compare_bytes(folded(m[a].text), folded(m[b].text))
                                        : compare_bytes(m[a].text, m[b].text)));
                FUZZ_CHECK(r == -sign(s[b].compare(s[a], options)));
                FUZZ_CHECK((s[a] == s[b]) == (compare_bytes(m[a].text, m[b].text) == 0));
                FUZZ_CHECK((s[a] < s[b]) == (compare_bytes(m[a].text, m[b].text) < 0));
                FUZZ_CHECK((s[a] >= s[b]) == !(s[a] < s[b]));
                break;
            }
            case 14: {
                const std::uint32_t options = in.byte();
                FUZZ_CHECK(s[a].find(s[b], options) == model_find(m[a], m[b], (options & 1u) != 0));
                break;
            }
            case 15: {
                const string1 r = s[a] + s[b];
                text_model x = m[a];
                model_insert(x, x.len, m[b]);
                same(r, x);
                const std::string t = in.text(40);
                const string1 r2 = s[a] + t.c_str();
                text_model y = m[a];
                model_insert(y, y.len, text_model{t, static_cast<std::uint32_t>(t.size())});
                same(r2, y);
                const char c = static_cast<char>(in.byte());
                const string1 r3 = c + s[b];
                // For c = 0 the model starts with an empty text of length 1, so the result has the
                // text of s[b] and a length one greater.
                text_model z{up_to_zero(std::string(1, c)), 1};
                model_insert(z, 1, m[b]);
                same(r3, z);
                break;
            }
            case 16: {
                const string1 r = s[a] - s[b];
                text_model x = m[a];
                model_remove_first(x, m[b]);
                same(r, x);
                break;
            }
            case 17: {
                const std::uint32_t k = in.choice(50);
                char *c1 = s[a].copy_out();
                char *c2 = s[a].copy_out_extra(k);
                char *c3 = s[a].copy_out_min(k);
                const std::string raw = m[a].raw();
                FUZZ_CHECK(c1 != nullptr && c2 != nullptr && c3 != nullptr);
                FUZZ_CHECK(std::memcmp(c1, raw.data(), raw.size()) == 0 && c1[raw.size()] == 0);
                FUZZ_CHECK(std::memcmp(c2, raw.data(), raw.size()) == 0);
                // The extra copy ends in k + 1 zero bytes: for length 5 and k = 3, bytes 5 to 8.
                for (std::uint32_t q = m[a].len; q < m[a].len + 1 + k; ++q) FUZZ_CHECK(c2[q] == 0);
                FUZZ_CHECK(std::memcmp(c3, raw.data(), raw.size()) == 0);
                platform::heap_free(c1);
                platform::heap_free(c2);
                platform::heap_free(c3);
                break;
            }
            case 18: {
                const std::uint32_t n = in.choice(100);
                const char c = static_cast<char>(in.byte());
                s[a] = string1(c, n);
                // A zero fill character gives an empty text whose recorded length is still n.
                m[a] = {c == 0 ? std::string() : std::string(n, c), n};
                break;
            }
            default: {
                // Insertion of a string into itself.
                const std::uint32_t pos = in.choice(static_cast<std::uint32_t>(m[a].len + 1));
                s[a].insert(pos, s[a]);
                const text_model t = m[a];
                model_insert(m[a], pos, t);
                break;
            }
        }
        // Checks the untouched slots too, so an operation that disturbs its operand or another
        // string is noticed.
        for (int k = 0; k < slots; ++k) same(s[k], m[k]);
        // Keep the texts small, so that programs stay fast.
        for (int k = 0; k < slots; ++k) {
            // Self-insertion can double a length in one step, so growth would be exponential
            // without this limit. Both sides are emptied together to stay equal.
            if (m[k].len > 4000) {
                s[k].make_empty();
                m[k] = {};
            }
        }
    }
}

}  // namespace brodix1d::fuzzing
