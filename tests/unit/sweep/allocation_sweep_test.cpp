// The allocation-failure sweep: every operation that asks the module heap, and every command of `lib`, runs with
// its first heap request failing, then its second, and so on, until it runs with no request failed.  At each step
// the operation gives either its documented failure or its correct result, the object stays usable, and nothing
// leaks (the sanitized build checks that at exit).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "brodix1d.h"
#include "containers/array1.h"
#include "containers/smem1.h"
#include "containers/stack1.h"
#include "containers/string1.h"
#include "crc/calcrc_hs1.h"
#include "fileio/stdfio1.h"
#include "host/module_entry.h"
#include "platform/heap.h"
#include "temp_dir.h"

namespace brodix1d {
namespace {

// One step of the sweep: the n-th heap request of the operation fails.  The case arms the failure right before
// the operation (its own preparation asks the heap normally) and disarms it right after.
class step {
public:
    explicit step(std::uint32_t n) noexcept : n_(n) {}
    // Disarms again when the step ends, so a case that returns between arm() and disarm() cannot
    // leave a failure waiting for the next step.
    ~step() { platform::heap_fail_reset(); }
    step(const step &) = delete;
    step &operator=(const step &) = delete;

    void arm() noexcept {
        // The counter is never set back here; the operation's own requests are the difference
        // between this reading and the one in disarm().
        before_ = platform::heap_requests();
        platform::heap_fail_nth(n_);
    }
    void disarm() noexcept {
        // A failed request counts too. An operation that gives up at its second request with n = 2
        // has made_ = 2, so injected() holds; one that needs a single request has made_ = 1 and
        // ran without a failure.
        made_ = platform::heap_requests() - before_;
        platform::heap_fail_reset();
        // Sticky on purpose: a case may arm several operations, and a later one that needs fewer
        // requests must not hide that an earlier one was hit.
        if (injected()) any_ = true;
    }
    // Whether the operation last armed made as many requests as n, so that one of them failed.
    bool injected() const noexcept { return made_ >= n_; }
    // Whether any operation armed in this step had a request failed (a case may run several).
    bool any_injected() const noexcept { return any_; }
    std::uint32_t n() const noexcept { return n_; }

    // The outcome: the correct result, or (only when a request failed) the documented failure.
    void outcome(bool correct, bool documented_failure, const std::string &detail = "") const {
        // A correct result passes even when a request failed, since an operation may manage
        // without the block it was refused.
        if (correct) return;
        // The documented failure counts only when a request really failed; reported without one,
        // it is an error of the operation.
        if (injected() && documented_failure) return;
        ADD_FAILURE() << (injected() ? "neither the result nor the documented failure"
                                     : "wrong result with no request failed")
                      << (detail.empty() ? "" : ": ") << detail;
    }

private:
    std::uint32_t n_;
    std::uint64_t before_ = 0;
    std::uint64_t made_ = 0;
    bool any_ = false;
};

// The function is a plain pointer, so each case is a lambda without captures that works from the
// step and its own locals. The name becomes part of the test name through case_name() and has to
// stay unique within its table after that mapping.
struct sweep_case {
    const char *name;
    void (*run)(step &s);
};

// Runs one operation of the sweep under a failure of each of its requests in turn, until it runs with none failed.
void sweep(const sweep_case &c) {
    // Counting starts at 1 because 0 would switch the injection off. An operation with two
    // requests runs three times: the first request fails, then the second, then none, and that
    // last run checks the plain result.
    for (std::uint32_t n = 1;; ++n) {
        SCOPED_TRACE("request " + std::to_string(n) + " fails");
        // A new step for each n, so that any_ starts out false.
        step s(n);
        c.run(s);
        // Stops at the first reported failure, as later steps would mostly repeat it, or once no
        // operation of the case reached its n-th request.
        if (::testing::Test::HasFailure() || !s.any_injected()) return;
        // Keeps the loop finite if an operation makes more requests each time it runs.
        ASSERT_LT(n, 100000u) << "the operation never ran without a failure";
    }
}

// --- string1 ---------------------------------------------------------------------------------------------------

// A string's documented failure: -1901 and a location.
bool str_failed(const string1 &t) { return t.status == string_out_of_memory && t.errloc != 0; }
// The comparison of the text stops at the first zero byte, so the length is checked separately.
bool str_is(const string1 &t, const char *text, std::uint32_t len) {
    return t.status == 0 && std::strcmp(t.text(), text) == 0 && t.len == len;
}
std::string shown(const string1 &t) {
    // Appended piece by piece: g++ 12 at -O3 reports a false -Wrestrict on "literal" + std::string.
    std::string out = "\"";
    out += t.text();
    out += "\" len ";
    out += std::to_string(t.len);
    out += " status ";
    out += std::to_string(t.status);
    return out;
}

// Usable afterwards: takes a new text and extends it.
void str_usable(string1 &t) {
    // Called after disarm(), so these edits must succeed. The closing check of status also
    // requires that an earlier -1901 does not remain once an edit has worked.
    t = "usable";
    t += string1("!");
    EXPECT_STREQ(t.text(), "usable!");
    EXPECT_EQ(t.status, 0);
}

// A string built by make() while the step is armed.
template <typename Make>
void str_build(step &s, Make make, const char *text, std::uint32_t len) {
    s.arm();
    // The result of make() initializes t directly, without a copy or move, so this line adds no
    // requests of its own to those of the construction being tested.
    string1 t = make();
    s.disarm();
    // A failed construction holds the empty text.
    s.outcome(str_is(t, text, len), str_failed(t) && t.len == 0 && t.text()[0] == '\0', shown(t));
    str_usable(t);
}

// An edit applied to a string holding `start` while the step is armed.  A failure holds the empty text, or (for
// the edits that refit after removing) the whole edited text in its old block.
template <typename Edit>
void str_edit(step &s, const char *start, Edit edit, const char *text, std::uint32_t len) {
    // The starting text is built before arming; its request is not part of the count and cannot be
    // the one that fails.
    string1 t(start);
    ASSERT_EQ(t.status, 0);
    s.arm();
    edit(t);
    s.disarm();
    // Any of these three states passes for any edit, provided the status is -1901 and a location
    // is set. A text that is only partly edited matches none of them and is reported.
    const bool failed_empty = str_failed(t) && t.text()[0] == '\0';
    const bool failed_whole = str_failed(t) && std::strcmp(t.text(), text) == 0;
    const bool failed_kept = str_failed(t) && std::strcmp(t.text(), start) == 0;  // number texts: unchanged
    s.outcome(str_is(t, text, len), failed_empty || failed_whole || failed_kept, shown(t));
    str_usable(t);
}

// A copy-out while the step is armed: a block holding the text and zero bytes up to its size, or null.
template <typename Copy>
void str_copy_out(step &s, Copy copy, std::size_t size) {
    string1 t("copied");
    s.arm();
    char *b = copy(t);
    s.disarm();
    // The text takes bytes 0 to 5, so everything from byte 6 to the end of the block must be zero.
    // With size 7 that is the terminator alone, with size 12 it is six bytes.
    const bool correct = b != nullptr && std::strcmp(b, "copied") == 0 &&
                         std::memcmp(b + 6, std::string(size - 6, '\0').data(), size - 6) == 0;
    // A refused copy must leave the string's own text as it was, although its status now tells of
    // the failure.
    s.outcome(correct, b == nullptr && str_failed(t) && std::strcmp(t.text(), "copied") == 0);
    // The block belongs to the caller and goes back to the same heap that the string took it from.
    if (b != nullptr) platform::heap_free(b);
    str_usable(t);
}

// A counted text: the first byte is the length and no zero byte follows the characters, so the
// reader must stop after two and supply the terminator itself.
const unsigned char counted_hi[] = {2, 'h', 'i'};

// Sources and operands are built before str_build() or str_edit() arms the step, so only the
// requests of the named operation are numbered. The inner lambdas may capture them by reference
// because they run before the case returns.
const sweep_case string1_cases[] = {
    {"default",
     [](step &s) {
         str_build(
             s, [] { return string1(); }, "", 0);
     }},
    {"char",
     [](step &s) {
         str_build(
             s, [] { return string1('c'); }, "c", 1);
     }},
    {"text",
     [](step &s) {
         str_build(
             s, [] { return string1("text"); }, "text", 4);
     }},
    {"copy",
     [](step &s) {
         const string1 source("source");
         str_build(
             s, [&] { return string1(source); }, "source", 6);
     }},
    {"fill",
     [](step &s) {
         str_build(
             s, [] { return string1('z', 3); }, "zzz", 3);
     }},
    {"counted",
     [](step &s) {
         str_build(
             s, [] { return string1(counted_hi); }, "hi", 2);
     }},
    {"upper_copy",
     [](step &s) {
         const string1 source("aBc");
         str_build(
             s, [&] { return source.upper_copy(); }, "ABC", 3);
     }},
    {"lower_copy",
     [](step &s) {
         const string1 source("aBc");
         str_build(
             s, [&] { return source.lower_copy(); }, "abc", 3);
     }},
    {"extract",
     [](step &s) {
         // Positions count from zero: three characters from position 2 of "abcdef" are "cde".
         const string1 source("abcdef");
         str_build(
             s, [&] { return source.extract(2, 3); }, "cde", 3);
     }},
    {"string+string",
     [](step &s) {
         const string1 a("ab"), b("cd");
         str_build(
             s, [&] { return a + b; }, "abcd", 4);
     }},
    {"text+string",
     [](step &s) {
         const string1 b("cd");
         str_build(
             s, [&] { return "ab" + b; }, "abcd", 4);
     }},
    {"string+text",
     [](step &s) {
         const string1 a("ab");
         str_build(
             s, [&] { return a + "cd"; }, "abcd", 4);
     }},
    {"char+string",
     [](step &s) {
         const string1 b("yz");
         str_build(
             s, [&] { return 'x' + b; }, "xyz", 3);
     }},
    {"string+char",
     [](step &s) {
         const string1 a("ab");
         str_build(
             s, [&] { return a + 'c'; }, "abc", 3);
     }},
    {"string-string",
     [](step &s) {
         // Only the first match is removed: "abcabc" loses positions 1 and 2 and becomes "aabc",
         // with the second "bc" still in place. The case does not use str_build() because that
         // accepts nothing but an empty text after a failure.
         const string1 a("abcabc"), b("bc");
         s.arm();
         string1 t = a - b;
         s.disarm();
         // The removal refits the text after its erase; a failure there keeps the whole result.
         const bool failed = str_failed(t) && (t.text()[0] == '\0' || std::strcmp(t.text(), "aabc") == 0);
         s.outcome(str_is(t, "aabc", 4), failed, shown(t));
         str_usable(t);
     }},
    {"set_char",
     [](step &s) {
         str_edit(
             s, "old", [](string1 &t) { t.set_char('q'); }, "q", 1);
     }},
    {"set_text",
     [](step &s) {
         str_edit(
             s, "old", [](string1 &t) { t.set_text("new"); }, "new", 3);
     }},
    {"set_string",
     [](step &s) {
         const string1 n("newer");
         str_edit(
             s, "old", [&](string1 &t) { t.set_string(n); }, "newer", 5);
     }},
    {"set_own_string",
     [](step &s) {
         // Source and target are the same object, so the edit must not lose the text it is still
         // reading when it sets the new one.
         str_edit(
             s, "self", [](string1 &t) { t.set_string(t); }, "self", 4);
     }},
    {"set_counted",
     [](step &s) {
         str_edit(
             s, "old", [](string1 &t) { t.set_counted(counted_hi); }, "hi", 2);
     }},
    {"set_bytes",
     [](step &s) {
         str_edit(
             s, "old", [](string1 &t) { t.set_bytes("abc", 5); }, "abc", 5);
     }},
    {"set_long",
     [](step &s) {
         str_edit(
             s, "old", [](string1 &t) { t.set_long(-1234567); }, "-1234567", 8);
     }},
    {"set_ldouble",
     [](step &s) {
         // The expected digits come from an unarmed run of the same conversion, so the case does
         // not depend on how many digits a long double is written with. The reference has to
         // outlive str_edit(), which reads its text.
         string1 reference;
         reference.set_ldouble(2.5L);
         ASSERT_EQ(reference.status, 0);
         str_edit(
             s, "old", [](string1 &t) { t.set_ldouble(2.5L); }, reference.text(), reference.len);
     }},
    {"insert",
     [](step &s) {
         const string1 x("XY");
         str_edit(
             s, "abc", [&](string1 &t) { t.insert(1, x); }, "aXYbc", 5);
     }},
    {"insert_self",
     [](step &s) {
         // The inserted text is the string being changed: "ab" placed at position 1 of "ab" gives
         // a, ab, b. Reading the source after the tail has moved would give something else.
         str_edit(
             s, "ab", [](string1 &t) { t.insert(1, t); }, "aabb", 4);
     }},
    {"append",
     [](step &s) {
         const string1 x("de");
         str_edit(
             s, "abc", [&](string1 &t) { t += x; }, "abcde", 5);
     }},
    {"erase",
     [](step &s) {
         // Two characters from position 1 go, b and c, which leaves "adef".
         str_edit(
             s, "abcdef", [](string1 &t) { t.erase(1, 2); }, "adef", 4);
     }},
    {"remove_first",
     [](step &s) {
         const string1 x("bc");
         str_edit(
             s, "abcabc", [&](string1 &t) { t -= x; }, "aabc", 4);
     }},
    {"make_empty",
     [](step &s) {
         str_edit(
             s, "abc", [](string1 &t) { t.make_empty(); }, "", 0);
     }},
    {"copy_out",
     [](step &s) {
         str_copy_out(
             s, [](string1 &t) { return t.copy_out(); }, 7);
     }},
    {"copy_out_extra",
     [](step &s) {
         // The plain copy of "copied" takes 7 bytes with its terminator; five extra make 12.
         str_copy_out(
             s, [](string1 &t) { return t.copy_out_extra(5); }, 12);
     }},
    {"copy_out_min",
     [](step &s) {
         // The text needs only 7 bytes, so the requested minimum of 40 decides the size of the
         // block.
         str_copy_out(
             s, [](string1 &t) { return t.copy_out_min(40); }, 40);
     }},
};

// --- smem1_t, array1, stack1_t ---------------------------------------------------------------------------------

template <typename T>
void smem_usable(smem1_t<T> &m) {
    // After a failed alloc there is nothing to release, so release() is called only for a block
    // that is held. The write to block[2] then reaches the last of the three new elements.
    if (m.allocated == 1) {
        EXPECT_EQ(m.release(), 0);
    }
    ASSERT_EQ(m.alloc(3), 0);
    m.block[2] = T{7};
    EXPECT_EQ(m.release(), 0);
}

// An array's documented failure: -1901 with the old shape and values (or, from setup, the empty reset state).
std::vector<std::int32_t> array_values(const array1 &a) {
    // The elements are stored from slot 0 whatever the lower bound is. An empty array gives an
    // empty vector without touching elems, which may be null.
    std::vector<std::int32_t> v;
    for (std::int32_t k = 0; k < a.count; ++k) v.push_back(a.elems[k]);
    return v;
}

// The bounds -2 to 2 hold five elements. Adding at the end moves the upper bound to 3, which is
// why the 6 is read back at index 3.
void array_usable(array1 &a) {
    ASSERT_EQ(a.setup(-2, 2, 2), 0);
    ASSERT_EQ(a.set(-2, 5), 0);
    ASSERT_EQ(a.add(6, 1), 0);
    std::int32_t v = 0;
    ASSERT_EQ(a.get(3, &v), 0);
    EXPECT_EQ(v, 6);
}

// An array 10..13 holding 1, 2, 3, 4 in a block of exactly four slots, growing and shrinking by two.
void full_array(array1 &a) {
    // Filling the block to its last slot is what makes the next insertion ask for a larger one;
    // with a spare slot the edit might need no request and the failure would go untested. A failed
    // assertion leaves only this helper, but sweep() sees it and stops after the step.
    ASSERT_EQ(a.setup(10, 13, 2), 0);
    for (std::int32_t k = 0; k < 4; ++k) ASSERT_EQ(a.set(10 + k, k + 1), 0);
    ASSERT_EQ(a.get_cap(), 4);
}

// An edit of the full array while the step is armed: the expected values, or -1901 with the values unchanged.
template <typename Edit>
void array_edit(step &s, Edit edit, std::vector<std::int32_t> expected) {
    array1 a;
    full_array(a);
    // Taken before arming, so that a refused edit can be shown to have moved no element and lost
    // none.
    const auto before = array_values(a);
    s.arm();
    const std::int32_t r = edit(a);
    s.disarm();
    // The upper bound must agree with the lower bound and the count after every edit, whichever
    // end the edit moved.
    const bool correct = r == 0 && array_values(a) == expected && a.hi == a.lo + a.count - 1;
    const bool failed = r == -1 && a.status == array_out_of_memory && array_values(a) == before;
    s.outcome(correct, failed);
    array_usable(a);
}

// A removal from an array 0..3 holding 1, 2, 3, 4 in six slots (growing by two): the block shrinks to four slots.
// A failed shrink keeps the removal and the larger block: -1901 with the element gone.
template <typename Remove>
void array_shrink(step &s, Remove remove, std::vector<std::int32_t> after) {
    array1 a;
    ASSERT_EQ(a.setup(0, 5, 2), 0);
    for (std::int32_t k = 0; k < 6; ++k) ASSERT_EQ(a.set(k, k), 0);
    // Dropping the last and then the first element turns 0, 1, 2, 3, 4, 5 into 1, 2, 3, 4. Two
    // spare slots equal the growth step and the block stays at six; the removal under test leaves
    // three spare slots, and only then does the block shrink to four.
    ASSERT_EQ(a.drop(1), 0);
    ASSERT_EQ(a.drop(0), 0);
    ASSERT_EQ(a.get_cap(), 6);
    s.arm();
    const std::int32_t r = remove(a);
    s.disarm();
    s.outcome(r == 0 && array_values(a) == after && a.get_cap() == 4,
              r == -1 && a.status == array_out_of_memory && array_values(a) == after && a.get_cap() == 6);
    array_usable(a);
}

template <typename T>
void stack_create(step &s) {
    stack1_t<T> st;
    s.arm();
    const int r = st.create(5);
    s.disarm();
    // All fields are checked together, because a capacity left at 5 beside a null block would let
    // push() write through the null pointer.
    const bool correct = r == 0 && st.capacity == 5u && st.block != nullptr && st.status == 0;
    const bool failed = r == -1 && st.status == stack_alloc_failed && st.block == nullptr && st.capacity == 0u;
    s.outcome(correct, failed);
    if (failed) {
        st.push(1);  // nothing can be pushed without a block
        EXPECT_EQ(st.status, stack_full);
    }
    // Runs after either outcome, so create() has to work both over an existing block of five and
    // from the failed state.
    ASSERT_EQ(st.create(2), 0);
    st.push(4);
    EXPECT_EQ(st.pop(), T{4});
}

const sweep_case container_cases[] = {
    {"smem_alloc",
     [](step &s) {
         smem1_t<std::int32_t> m;
         s.arm();
         const int r = m.alloc(100);
         s.disarm();
         s.outcome(r == 0 && m.allocated == 1 && m.block != nullptr,
                   r == -1 && m.allocated == 0 && m.block == nullptr && m.status == smem_alloc_failed);
         smem_usable(m);
     }},
    {"smem_text",
     [](step &s) {
         // The constructor itself is the operation, so arming comes right before the declaration.
         // It returns no code, and the outcome is read from the object's fields.
         s.arm();
         smem1_t<char> m("some text");
         s.disarm();
         s.outcome(m.allocated == 1 && std::strcmp(m.block, "some text") == 0,
                   m.allocated == 0 && m.block == nullptr && m.status == smem_alloc_failed);
         smem_usable(m);
     }},
    {"array_constructor",
     [](step &s) {
         s.arm();
         array1 a(5, 9, 3);
         s.disarm();
         // The empty state still keeps the rule hi = lo + count - 1: with lo 0 and count 0, hi is
         // -1. The growth step of 3 is kept although no block was obtained.
         s.outcome(a.status == 0 && a.count == 5 && a.lo == 5 && a.hi == 9,
                   a.status == array_out_of_memory && a.count == 0 && a.lo == 0 && a.hi == -1 && a.grow == 3);
         array_usable(a);
     }},
    {"array_setup",
     [](step &s) {
         // The array already holds four values when it is set up anew. Unlike an edit, a failed
         // setup does not bring them back: the array ends empty with no block. On success the
         // bounds -5 to 5 give 11 elements.
         array1 a;
         full_array(a);
         s.arm();
         const std::int32_t r = a.setup(-5, 5, 0);
         s.disarm();
         s.outcome(r == 0 && a.count == 11 && a.get_cap() == 11,
                   r == -1 && a.status == array_out_of_memory && a.count == 0 && a.elems == nullptr);
         array_usable(a);
     }},
    {"array_assign",
     [](step &s) {
         // The target starts empty, so a count of 0 after a failure means that it is unchanged.
         // The source is filled before arming and must come through with its values.
         array1 source;
         full_array(source);
         array1 a;
         s.arm();
         const std::int32_t r = a.assign(source);
         s.disarm();
         s.outcome(r == 0 && array_values(a) == array_values(source) && a.lo == 10,
                   r == -1 && a.status == array_out_of_memory && a.count == 0);
         array_usable(a);
     }},
    {"array_copy_constructor",
     [](step &s) {
         array1 source;
         full_array(source);
         s.arm();
         array1 a(source);
         s.disarm();
         s.outcome(a.status == 0 && array_values(a) == array_values(source),
                   a.status == array_out_of_memory && a.count == 0);
         array_usable(a);
     }},
    {"array_insert_at",
     [](step &s) {
         // Index 11 is the second element of the range 10 to 13, so the 9 goes in front of the 2.
         array_edit(s, [](array1 &a) { return a.insert_at(11, 9); }, {1, 9, 2, 3, 4});
     }},
    {"array_add_end",
     [](step &s) {
         // The second argument of add() picks the end: 1 appends, 0 puts the value in front.
         array_edit(s, [](array1 &a) { return a.add(9, 1); }, {1, 2, 3, 4, 9});
     }},
    {"array_add_front",
     [](step &s) {
         array_edit(s, [](array1 &a) { return a.add(9, 0); }, {9, 1, 2, 3, 4});
     }},
    {"array_remove_at",
     [](step &s) {
         // The prepared array starts at index 0, so index 1 holds the 2, and 1, 3, 4 remain.
         array_shrink(s, [](array1 &a) { return a.remove_at(1); }, {1, 3, 4});
     }},
    {"array_drop",
     [](step &s) {
         array_shrink(s, [](array1 &a) { return a.drop(1); }, {1, 2, 3});
     }},
    {"stack_int_create", [](step &s) { stack_create<int>(s); }},
    {"stack_long_create", [](step &s) { stack_create<long>(s); }},
};

// --- calcrc_hs1 ------------------------------------------------------------------------------------------------

// The CRC of a buffer through the table-driven calculator: the value of a computation with no failure, or -1902
// with the initial value returned.
template <typename Compute>
void crc_case(step &s, Compute compute) {
    unsigned char bytes[300];
    // The cast keeps the low eight bits, so the values wrap: k = 37 gives 260, stored as 4.
    for (unsigned k = 0; k < sizeof bytes; ++k) bytes[k] = static_cast<unsigned char>(k * 7 + 1);
    buf_desc buf(static_cast<std::int32_t>(sizeof bytes), bytes);
    calcrc_hs1 reference;
    reference.source = crc_source_buffer;
    reference.src_buf = &buf;
    reference.init_value = 0x1234;
    for (std::int32_t type = 0; type < 4; ++type) {
        reference.type = type;
        const std::uint32_t expected = compute(reference);
        ASSERT_EQ(reference.status, 0);
        // A new calculator for each type, so that no table left from an earlier one can spare the
        // computation its heap request.
        calcrc_hs1 c;
        c.source = crc_source_buffer;
        c.src_buf = &buf;
        c.init_value = 0x1234;
        c.type = type;
        s.arm();
        const std::uint32_t got = compute(c);
        s.disarm();
        s.outcome(got == expected && c.status == 0,
                  c.status == crc_alloc_failed && c.table16 == nullptr && c.table32 == nullptr);
        // The same object then repeats the computation unarmed, which shows that a refused table
        // can be built later and that no half-filled one is left in use.
        c.clear_status();
        EXPECT_EQ(compute(c), expected);
    }
}

const sweep_case crc_cases[] = {
    {"crc16", [](step &s) { crc_case(s, [](calcrc_hs1 &c) -> std::uint32_t { return c.crc16(); }); }},
    {"crc32", [](step &s) { crc_case(s, [](calcrc_hs1 &c) -> std::uint32_t { return c.crc32(); }); }},
    {"build_tables",
     [](step &s) {
         // Both builds run under one arming, so their requests are numbered together. If each asks
         // once, step 1 refuses the 16-bit table, step 2 the 32-bit one, and step 3 neither.
         calcrc_hs1 c;
         s.arm();
         const std::int32_t r16 = c.build_table16(0);
         const std::int32_t r32 = c.build_table32(3);
         s.disarm();
         s.outcome(r16 == 0 && r32 == 0 && c.table16 != nullptr && c.table32 != nullptr,
                   c.status == crc_alloc_failed && (r16 == -1 || r32 == -1));
         // Both are freed whichever build failed, so freeing a table that was never built has to
         // be harmless.
         c.free_table16();
         c.free_table32();
         c.clear_status();
         EXPECT_EQ(c.build_table32(1), 0);
     }},
};

// --- stdfio1 ---------------------------------------------------------------------------------------------------

const testing::temp_dir &files() {
    // One folder, created at first use and shared by the file and lib cases. They keep apart by
    // writing under different file names.
    static const testing::temp_dir dir;
    return dir;
}

// Each case calls this again for every step and setting, so a run starts from known contents and
// not from what the one before it left.
std::string file_of(const char *name, std::string_view bytes) { return files().write(name, bytes).string(); }

struct fio_setting {
    bool handle;
    bool xlate;
};

// Called before open(), so that opening already runs under the chosen setting.
void fio_prepare(stdfio1 &f, const fio_setting &m) {
    f.use_handle = m.handle ? 1 : 0;
    f.xlate = m.xlate ? 1 : 0;
    f.bufsize = 4;  // lines longer than a chunk take several chunks and a larger table
}

std::int32_t fio_class(const fio_setting &m) { return m.handle ? fio_class_handle : fio_class_stream; }

// The file class's documented failure: -1 with -1901 at a location of the operation (class, method).
bool fio_failed(int r, const stdfio1 &f, const fio_setting &m, std::int32_t method) {
    // The location is the class times 10000, plus the method times 100, plus a place within the
    // method. Dividing by 100 drops the place: for class 3 and method 7, anything from 30700 to
    // 30799 matches.
    return r == -1 && f.status == fio_no_memory && f.errloc / 100 == fio_class(m) * 100 + method;
}

// Usable afterwards: rewinds (or opens) and reads the first line.
void fio_usable(stdfio1 &f, const std::string &path, const char *first_line) {
    // The path is used only when the operation left the file closed. An open file is kept and
    // rewound, which tests the same object after its failure.
    if (f.is_open != 1) {
        ASSERT_EQ(f.open(path.c_str(), "rb"), 0) << f.status;
    }
    ASSERT_EQ(f.seek(0, 0), 0);
    char line[64] = {};
    ASSERT_GE(f.get_line(line, 64), 0);
    // Only the beginning is compared, so the check holds whether or not the setting keeps or
    // changes the line's end.
    EXPECT_EQ(std::string(line).substr(0, std::strlen(first_line)), first_line);
    EXPECT_EQ(f.close(), 0);
}

// The first line has 18 characters, more than four chunks of 4 bytes. The carriage returns give
// the translated settings something to act on, and the last line ends at the end of the file.
const char lines[] = "first line of text\r\nsecond one\r\n\r\nlast without end";

// All four settings run within each step and arm it separately. If streams need one request and
// handles three, step 2 already runs the streams without a failure, while the sweep goes on until
// the handles do so too.
void fio_each_setting(step &s, void (*body)(step &, const fio_setting &)) {
    for (const fio_setting m :
         {fio_setting{false, false}, fio_setting{false, true}, fio_setting{true, false}, fio_setting{true, true}}) {
        SCOPED_TRACE(std::string(m.handle ? "handle" : "stream") + (m.xlate ? " translated" : ""));
        body(s, m);
    }
}

const sweep_case fio_cases[] = {
    {"open",
     [](step &s) {
         fio_each_setting(s, [](step &s2, const fio_setting &m) {
             const std::string p = file_of("open", lines);
             stdfio1 f;
             fio_prepare(f, m);
             s2.arm();
             const int r = f.open(p.c_str(), "rb");
             s2.disarm();
             // The name is compared as well, since the object has to hold the path it opened.
             s2.outcome(r == 0 && f.is_open == 1 && std::strcmp(f.name, p.c_str()) == 0,
                        fio_failed(r, f, m, fio_method::open) || fio_failed(r, f, m, fio_method::open_flags));
             // A refused open must not leave the file half open; fio_usable() relies on this to
             // open it again.
             if (r != 0) {
                 EXPECT_EQ(f.is_open, 0);
             }
             fio_usable(f, p, "first line");
         });
     }},
    {"read_alloc",
     [](step &s) {
         fio_each_setting(s, [](step &s2, const fio_setting &m) {
             const std::string p = file_of("read_alloc", lines);
             stdfio1 f;
             fio_prepare(f, m);
             ASSERT_EQ(f.open(p.c_str(), "rb"), 0);
             // Starts as null, so after a failure the pointer shows whether the call handed out a
             // block.
             void *block = nullptr;
             s2.arm();
             const int r = f.read_alloc(&block, 1, 5);
             s2.disarm();
             // The five bytes are compared as memory because nothing here promises a terminator
             // after them.
             s2.outcome(r == 0 && block != nullptr && std::memcmp(block, "first", 5) == 0,
                        fio_failed(r, f, m, fio_method::read_alloc) && block == nullptr);
             if (block != nullptr) platform::heap_free(block);
             fio_usable(f, p, "first line");
         });
     }},
    {"get_line_alloc",
     [](step &s) {
         fio_each_setting(s, [](step &s2, const fio_setting &m) {
             const std::string p = file_of("get_line_alloc", lines);
             stdfio1 f;
             fio_prepare(f, m);
             ASSERT_EQ(f.open(p.c_str(), "rb"), 0);
             char *line = nullptr;
             s2.arm();
             const int r = f.get_line_alloc(&line);
             s2.disarm();
             // The 18 characters are compared without the line end, which may differ between the
             // settings.
             const bool correct = r == 0 && line != nullptr && std::strncmp(line, "first line of text", 18) == 0;
             s2.outcome(correct, fio_failed(r, f, m, fio_method::get_line_alloc) && line == nullptr);
             if (line != nullptr) platform::heap_free(line);
             fio_usable(f, p, "first line");
         });
     }},
    {"get_line_str",
     [](step &s) {
         fio_each_setting(s, [](step &s2, const fio_setting &m) {
             const std::string p = file_of("get_line_str", lines);
             stdfio1 f;
             fio_prepare(f, m);
             ASSERT_EQ(f.open(p.c_str(), "rb"), 0);
             // The old text makes the difference visible between a target that was emptied and one
             // that was not touched.
             string1 target("before");
             s2.arm();
             const int r = f.get_line_str(target);
             s2.disarm();
             const bool correct = r == 0 && std::strncmp(target.text(), "first line of text", 18) == 0;
             // A failed read or a failed copy into the target leaves the target empty.
             const bool failed =
                 (fio_failed(r, f, m, fio_method::get_line_alloc) || fio_failed(r, f, m, fio_method::get_line_str)) &&
                 target.text()[0] == '\0';
             s2.outcome(correct, failed, target.text());
             str_usable(target);
             fio_usable(f, p, "first line");
         });
     }},
    {"skip_line",
     [](step &s) {
         fio_each_setting(s, [](step &s2, const fio_setting &m) {
             const std::string p = file_of("skip_line", lines);
             stdfio1 f;
             fio_prepare(f, m);
             ASSERT_EQ(f.open(p.c_str(), "rb"), 0);
             s2.arm();
             const int r = f.skip_line();
             s2.disarm();
             char next[16] = {};
             // The next read happens only after a successful skip and must begin at the second
             // line. This catches a skip that stops short or swallows too much.
             const bool correct = r == 0 && f.read(next, 1, 6) >= 0 && std::strncmp(next, "second", 6) == 0;
             s2.outcome(correct,
                        fio_failed(r, f, m, fio_method::skip_line) || fio_failed(r, f, m, fio_method::get_line_alloc));
             fio_usable(f, p, "first line");
         });
     }},
    {"put_string1",
     [](step &s) {
         fio_each_setting(s, [](step &s2, const fio_setting &m) {
             const std::string p = file_of("put_string1", "");
             {
                 // The inner block ends the file object's life before the contents are read back
                 // from disk.
                 stdfio1 f;
                 fio_prepare(f, m);
                 ASSERT_EQ(f.open(p.c_str(), "wb"), 0);
                 const string1 text("written");
                 s2.arm();
                 const int r = f.put_string1(text);
                 s2.disarm();
                 s2.outcome(r == 0, fio_failed(r, f, m, fio_method::put_string1));
                 // The retry writes the text after a failure, so the file has to look the same
                 // either way. A refused call that had already written "wri" would leave "wriwrit"
                 // at the front and fail the check below.
                 if (r != 0) {
                     ASSERT_EQ(f.put_string1(text), 0);
                 }
                 ASSERT_EQ(f.close(), 0);
             }
             EXPECT_EQ(testing::read_file(p).substr(0, 7), "written");
         });
     }},
    {"flush",
     [](step &s) {
         fio_each_setting(s, [](step &s2, const fio_setting &m) {
             const std::string p = file_of("flush", lines);
             stdfio1 f;
             fio_prepare(f, m);
             ASSERT_EQ(f.open(p.c_str(), "r+b"), 0);
             // Offset 6 of "first line" is the l of "line", so the position afterwards can be
             // checked both by tell() and by the word read from there.
             ASSERT_EQ(f.seek(6, 0), 0);
             s2.arm();
             const int r = f.flush();
             s2.disarm();
             s2.outcome(r == 0, fio_failed(r, f, m, fio_method::flush));
             // Open and at its place whatever happened.
             EXPECT_EQ(f.is_open, 1);
             EXPECT_EQ(f.tell(), 6);
             char word[8] = {};
             ASSERT_EQ(f.read(word, 1, 4), 0);
             EXPECT_STREQ(word, "line");
             fio_usable(f, p, "first line");
         });
     }},
};

// --- lib -------------------------------------------------------------------------------------------------------

// Opens the module in this process, as a host's load and handshake do.
void open_module() {
    // Static, so every call passes the same address, and it stays valid after this function
    // returns. The lib cases open the module again at each step before arming, which keeps any
    // requests made here out of the count.
    static int instance_token = 0;
    host::dll_entry(&instance_token, host::reason_process_attach);
    lib_module_handle handle = &instance_token;
    lib_request req{BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_HANDSHAKE, &handle};
    ASSERT_EQ(lib(&req), 0);
}

// The CRC comes back through the pointer, while the return value tells only whether the command
// worked.
std::int32_t lib_file_crc(const char *path, std::int8_t mode, std::int32_t *result) {
    file_crc_args a{path, mode, result};
    lib_request req{BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_FILE_CRC, &a};
    return lib(&req);
}

const sweep_case lib_cases[] = {
    {"file_crc",
     [](step &s) {
         open_module();
         std::string bytes;
         // The conversion to char keeps the low eight bits: k = 9 gives 286, stored as 30.
         for (int k = 0; k < 20000; ++k) bytes += static_cast<char>(k * 31 + 7);
         const std::string p = file_of("crc", bytes);
         for (std::int8_t mode = 0; mode < 8; ++mode) {
             SCOPED_TRACE("mode " + std::to_string(mode));
             std::int32_t expected = 0;
             // The expected value comes from the same command and mode with no failure armed, so
             // the case tests agreement between runs and not a fixed CRC.
             ASSERT_EQ(lib_file_crc(p.c_str(), mode, &expected), 0);
             std::int32_t got = 0;
             s.arm();
             const std::int32_t r = lib_file_crc(p.c_str(), mode, &got);
             s.disarm();
             s.outcome(r == 0 && got == expected, r == -1);
             // The same command is repeated unarmed after either outcome, to show that a failure
             // left nothing behind that changes a later result.
             std::int32_t again = 0;
             EXPECT_EQ(lib_file_crc(p.c_str(), mode, &again), 0);
             EXPECT_EQ(again, expected);
         }
     }},
    {"cipher",
     [](step &s) {
         open_module();
         const std::uint8_t key[8] = {1, 35, 69, 103, 137, 171, 205, 239};
         const std::uint8_t iv[8] = {};
         std::uint8_t buffer[16] = {'b', 'r', 'o', 'd', 'i', 'x', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
         std::uint8_t original[16];
         // The command works in place, so the plain text is kept for comparison. Its 16 bytes are
         // two whole DES blocks.
         std::memcpy(original, buffer, sizeof buffer);
         des_args a{buffer, 16, key, iv, BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_ENCRYPT};
         lib_request req{BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_CIPHER, &a};
         s.arm();
         const std::int32_t r = lib(&req);
         s.disarm();
         // On success this asks only that the buffer changed; that the change was right is shown
         // by the decryption below.
         s.outcome(r == 0 && std::memcmp(buffer, original, 16) != 0, r == -1);
         // The request points at these arguments, so turning the direction here is enough to reuse
         // it.
         a.direction = BRODIX1D_DES_DECRYPT;
         // After a failure there is no cipher text to turn back, so the round trip runs only when
         // the encryption succeeded.
         if (r == 0) {
             ASSERT_EQ(lib(&req), 0);
             EXPECT_EQ(std::memcmp(buffer, original, 16), 0);
         }
     }},
    {"tempname",
     [](step &s) {
         open_module();
         const std::string dir = files().path().string();
         for (std::int8_t full : {std::int8_t{0}, std::int8_t{1}}) {
             // Cleared for each form, so a first byte other than zero shows that the command wrote
             // a name.
             char out[BRODIX1D_LIB_PATH_MAX] = {};
             tempname_args a{dir.c_str(), out, full};
             lib_request req{BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_TEMPNAME, &a};
             s.arm();
             const std::int32_t r = lib(&req);
             s.disarm();
             s.outcome(r == 0 && out[0] != '\0', r == -1);
             // The same request must succeed once no failure is armed.
             EXPECT_EQ(lib(&req), 0);
         }
     }},
    {"tempname_env",
     [](step &s) {
         open_module();
         char out[BRODIX1D_LIB_PATH_MAX] = {};
         tempname_env_args a{out, 1};
         lib_request req{BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_TEMPNAME_ENV, &a};
         s.arm();
         const std::int32_t r = lib(&req);
         s.disarm();
         s.outcome(r == 0 && out[0] != '\0', r == -1);
         EXPECT_EQ(lib(&req), 0);
     }},
    {"info",
     [](step &s) {
         open_module();
         lib_request req{BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_INFO, nullptr};
         s.arm();
         const std::int32_t r = lib(&req);
         s.disarm();
         // No failure is accepted here: the command must return its data whichever request is
         // refused.
         s.outcome(r == 0 && req.arg != nullptr, false);
     }},
};

// --- the tests -------------------------------------------------------------------------------------------------

class AllocationSweep : public ::testing::TestWithParam<sweep_case> {
protected:
    void TearDown() override { platform::heap_fail_reset(); }
};

TEST_P(AllocationSweep, EachRequestFailsInTurn) { sweep(GetParam()); }

// Test names may hold only letters, digits and underscores. Plus and minus get words of their own
// because "string+string" and "string-string" would otherwise both become "string_string", and
// names within a suite must differ. The first turns into "stringPlusstring".
std::string case_name(const ::testing::TestParamInfo<sweep_case> &info) {
    std::string n;
    for (const char *p = info.param.name; *p != '\0'; ++p) {
        const char c = *p;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            n += c;
        } else if (c == '+') {
            n += "Plus";
        } else if (c == '-') {
            n += "Minus";
        } else {
            n += '_';
        }
    }
    return n;
}

// Each table becomes a group of its own, so one case can be run by name, such as
// String1/AllocationSweep.EachRequestFailsInTurn/extract. A case added to a table is picked up
// without further change.
INSTANTIATE_TEST_SUITE_P(String1, AllocationSweep, ::testing::ValuesIn(string1_cases), case_name);
INSTANTIATE_TEST_SUITE_P(Containers, AllocationSweep, ::testing::ValuesIn(container_cases), case_name);
INSTANTIATE_TEST_SUITE_P(Crc, AllocationSweep, ::testing::ValuesIn(crc_cases), case_name);
INSTANTIATE_TEST_SUITE_P(Stdfio1, AllocationSweep, ::testing::ValuesIn(fio_cases), case_name);
INSTANTIATE_TEST_SUITE_P(Lib, AllocationSweep, ::testing::ValuesIn(lib_cases), case_name);

}  // namespace
}  // namespace brodix1d
