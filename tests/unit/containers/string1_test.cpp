/*
 * Exercises string1, a heap-backed byte string, through its text, recorded length, block size and
 * error fields. A string has two measures that can differ, the recorded len and the text up to its
 * first zero byte, and many cases pin down which of them an operation goes by. The ordinary
 * behaviour comes first; the out-of-memory cases then arm a heap failure, run an operation, end
 * the failure and look at the status, the error location and the text left behind. Operands that
 * must be intact are built before the failure is armed. The failure setting and the request
 * counter belong to the heap, not to a string, so a setting left armed would reach later requests
 * too.
 */
#include "containers/string1.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "heap_failure.h"
#include "platform/heap.h"

namespace brodix1d {
namespace {

using testing::failing_request;

// The bytes str[0..n) of a string, zero bytes included.
std::string bytes_of(const string1 &s, std::uint32_t n) { return std::string(s.text(), n); }

// A caller-owned block released with the heap release.
struct owned_block {
    // One holder per block: a copy of this struct would release the same pointer a second time, so
    // each holder is built in place from the call that returns the block.
    char *p;
    ~owned_block() {
        // A copy-out that fails gives null, and a failed ASSERT leaves the test early; the
        // destructor covers both without leaking.
        if (p != nullptr) platform::heap_free(p);
    }
};

TEST(String1Construct, EachConstructorGivesItsTextLengthAndBlock) {
    const string1 empty;
    EXPECT_STREQ(empty.text(), "");
    EXPECT_EQ(empty.len, 0u);
    // The default constructor takes 16 bytes, more than the 8 that the length rule gives for an
    // empty text passed as a pointer.
    EXPECT_EQ(empty.cap, 16u);

    const string1 c('x');
    EXPECT_STREQ(c.text(), "x");
    EXPECT_EQ(c.len, 1u);
    EXPECT_EQ(c.cap, 8u);

    // A zero character still counts as one recorded byte, which gives len 1 with an empty text.
    // Later cases use this value to tell the two measures apart.
    const string1 zero('\0');
    EXPECT_STREQ(zero.text(), "");
    EXPECT_EQ(zero.len, 1u);

    const string1 fill('z', 9);
    EXPECT_STREQ(fill.text(), "zzzzzzzzz");
    EXPECT_EQ(fill.len, 9u);
    // Nine characters need the second step of eight, so the block is 16 bytes.
    EXPECT_EQ(fill.cap, 16u);

    // The first byte is the count, so 'Q' lies outside the source. Copying stops at the zero byte
    // after "ab", which drops 'd' and 'e', yet len stays 5 and the rest of the block reads as zero
    // bytes.
    const unsigned char counted[] = {5, 'a', 'b', 0, 'd', 'e', 'Q'};
    const string1 ct(counted);
    EXPECT_EQ(ct.len, 5u);
    EXPECT_EQ(bytes_of(ct, 6), std::string("ab\0\0\0\0", 6));

    const string1 copy(ct);  // the recorded length travels, the text stops at its zero byte
    EXPECT_EQ(copy.len, 5u);
    EXPECT_EQ(bytes_of(copy, 6), std::string("ab\0\0\0\0", 6));
}

TEST(String1Construct, NullSourcesAreEmptyTexts) {
    string1 s(static_cast<const char *>(nullptr));
    EXPECT_STREQ(s.text(), "");
    EXPECT_EQ(s.len, 0u);
    // The cast picks the overload for counted text; a bare null pointer would fit more than one
    // assignment.
    s = static_cast<const unsigned char *>(nullptr);
    EXPECT_STREQ(s.text(), "");
    EXPECT_EQ(s.len, 0u);
    // With no source the requested length is still recorded, and its three bytes plus the
    // terminator read as zero. This is not an error, so status stays 0.
    s.set_bytes(nullptr, 3);
    EXPECT_EQ(bytes_of(s, 4), std::string("\0\0\0\0", 4));
    EXPECT_EQ(s.len, 3u);
    EXPECT_EQ(s.status, 0);
}

TEST(String1Construct, CapacityIsTheNextMultipleOfEightAboveTheLength) {
    // The size is (n / 8 + 1) * 8 in whole numbers: 7 gives 8, 8 gives 16 and 100 gives 104. An
    // exact multiple moves up a full step, which leaves room for the terminator.
    const struct { std::uint32_t n, cap; } rows[] = {{0, 8}, {1, 8}, {7, 8}, {8, 16}, {15, 16}, {16, 24}, {100, 104}};
    for (const auto &r : rows) {
        const std::string text(r.n, 'q');
        const string1 s(text.c_str());
        EXPECT_EQ(s.cap, r.cap) << r.n;
        EXPECT_EQ(s.len, r.n);
        // The whole block is there (the sanitizer build checks it): text and zero bytes up to cap.
        for (std::uint32_t i = r.n; i < r.cap; ++i) EXPECT_EQ(s.str[i], '\0');
    }
}

TEST(String1Assign, EachAssignmentReplacesTheTextAndClearsTheRecord) {
    string1 s("old");
    // Puts non-default values in the three record fields, so that the checks after an assignment
    // can see them being cleared.
    const auto dirty = [&s] {
        s.status = -1901;
        s.errloc = 12345;
        s.quiet = 1;
    };
    dirty();
    s.set_char('k');
    EXPECT_STREQ(s.text(), "k");
    EXPECT_EQ(s.len, 1u);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.errloc, 0);
    EXPECT_EQ(s.quiet, 0u);

    dirty();
    s = "twelve chars";
    EXPECT_STREQ(s.text(), "twelve chars");
    EXPECT_EQ(s.cap, 16u);
    EXPECT_EQ(s.status, 0);

    dirty();
    const string1 other("other");
    s = other;
    EXPECT_STREQ(s.text(), "other");
    EXPECT_EQ(s.len, 5u);
    EXPECT_EQ(s.errloc, 0);

    const unsigned char counted[] = {3, 'x', 'y', 'z', 'w'};
    s = counted;
    EXPECT_STREQ(s.text(), "xyz");
    EXPECT_EQ(s.len, 3u);
    // The assignment call hands back the block that the string holds afterwards.
    EXPECT_EQ(s.set_counted(counted), s.str);

    s.set_bytes("ab", 4);  // a bounded copy from a shorter source
    EXPECT_EQ(s.len, 4u);
    EXPECT_EQ(bytes_of(s, 5), std::string("ab\0\0\0", 5));
    // The count cuts a longer source short: three of the six bytes are taken and a terminator
    // follows.
    s.set_bytes("abcdef", 3);
    EXPECT_STREQ(s.text(), "abc");
    EXPECT_EQ(s.len, 3u);
}

TEST(String1Assign, OwnTextAndPartsOfItAreReadBeforeTheBlockIsReleased) {
    string1 s("a text long enough to need a bigger block");
    const string1 &self = s;  // assignment to itself, through a reference as it happens in real code
    s = self;
    EXPECT_STREQ(s.text(), "a text long enough to need a bigger block");
    // The source pointer lies in the very block that is being replaced, so releasing that block
    // before the copy would read freed memory.
    s = s.text();
    EXPECT_STREQ(s.text(), "a text long enough to need a bigger block");
    // Skips the seven bytes of "a text ", so the source starts inside the string's own block.
    s = s.text() + 7;
    EXPECT_STREQ(s.text(), "long enough to need a bigger block");
    // Five bytes past the start of "long enough" is "enough", and the count of 6 ends the copy
    // before the next space.
    s.set_bytes(s.text() + 5, 6);
    EXPECT_STREQ(s.text(), "enough");
    s.set_string(s);
    EXPECT_STREQ(s.text(), "enough");
}

TEST(String1Access, StatusIsHiddenOnlyWhileQuietIsOne) {
    string1 s;
    s.status = -1901;
    EXPECT_EQ(s.get_status(), -1901);
    s.quiet = 1;
    EXPECT_EQ(s.get_status(), 0);
    // The test is for exactly 1, not for any non-zero value, so 2 leaves the status visible.
    s.quiet = 2;
    EXPECT_EQ(s.get_status(), -1901);
    s.clear_error();
    EXPECT_EQ(s.quiet, 0u);
    EXPECT_EQ(s.get_status(), 0);
    // The three parts combine as 6 * 10000 + 10 * 100 + 1 = 61001, and the result is both stored
    // and returned. It is the same location that a failed copy_out_extra records.
    EXPECT_EQ(s.set_errloc(6, 10, 1), 61001);
    EXPECT_EQ(s.errloc, 61001);

    const string1 t("abc");
    // The index is a byte offset from the start of the text.
    EXPECT_EQ(t.char_ptr(2), t.text() + 2);
}

TEST(String1Access, CopyOutsHaveTheirSizesAndTheText) {
    string1 s("abc");
    owned_block a{s.copy_out()};
    ASSERT_NE(a.p, nullptr);
    EXPECT_STREQ(a.p, "abc");
    // The copy must be a separate block, since the caller releases it while the string goes on
    // using its own.
    EXPECT_NE(a.p, s.text());

    owned_block b{s.copy_out_extra(10)};
    ASSERT_NE(b.p, nullptr);
    EXPECT_STREQ(b.p, "abc");
    std::memset(b.p + 4, 'x', 10);  // k extra bytes after the zero byte belong to the caller

    // A minimum smaller than the text does not shorten the copy: the block still holds all of len
    // plus the terminator.
    owned_block c{s.copy_out_min(0)};
    ASSERT_NE(c.p, nullptr);
    EXPECT_STREQ(c.p, "abc");
    owned_block d{s.copy_out_min(100)};
    ASSERT_NE(d.p, nullptr);
    // "abc" and its zero byte fill offsets 0 to 3, so 96 more bytes end exactly at the 100 asked
    // for. A shorter block would be overrun here.
    std::memset(d.p + 4, 'x', 96);

    const string1 zero('\0');  // len 1: a 2-byte block holding an empty text
    string1 z(zero);
    owned_block e{z.copy_out()};
    ASSERT_NE(e.p, nullptr);
    // Both bytes are compared because len is 1: one recorded zero byte and then the terminator.
    EXPECT_EQ(std::string(e.p, 2), std::string("\0\0", 2));
    EXPECT_EQ(s.status, 0);
}

TEST(String1Numbers, LongTextsBothWays) {
    string1 s;
    s.set_long(-42);
    EXPECT_STREQ(s.text(), "-42");
    EXPECT_EQ(s.len, 3u);
    // The magnitude of this value does not fit in a signed 32-bit integer, so a conversion that
    // negates first and then prints digits would go wrong here.
    s.set_long(INT32_MIN);
    EXPECT_STREQ(s.text(), "-2147483648");
    s.set_long(INT32_MAX);
    EXPECT_STREQ(s.text(), "2147483647");

    // Leading white space is skipped, one sign is accepted, and reading stops at the first byte
    // that is not a digit, so "1.9" gives 1. Text without digits gives 0, and values out of range
    // stop at the nearest 32-bit limit instead of wrapping.
    const struct {
        const char *text;
        std::int32_t value;
    } rows[] = {{"  -42xyz", -42},
                {"17", 17},
                {"+8", 8},
                {"\t\n 99", 99},
                {"x12", 0},
                {"", 0},
                {"-", 0},
                {"1.9", 1},
                {"99999999999", INT32_MAX},
                {"-99999999999", INT32_MIN}};
    for (const auto &r : rows) EXPECT_EQ(string1(r.text).to_long(), r.value) << r.text;
}

TEST(String1Numbers, LongDoubleTextsBothWays) {
    string1 s;
    s.set_ldouble(1.5L);
    // The text is in plain decimal form with six places after the point, whatever the size of the
    // value; 1e20 below shows no exponent.
    EXPECT_STREQ(s.text(), "1.500000");
    s.set_ldouble(-0.25L);
    EXPECT_STREQ(s.text(), "-0.250000");
    s.set_ldouble(1e20L);
    EXPECT_STREQ(s.text(), "100000000000000000000.000000");
    // 2^63 + 1 needs the 64-bit mantissa of the extended type (a double would round it to 2^63).
    s.set_ldouble(9223372036854775809.0L);
    // Where long double is no wider than double, the literal itself is already rounded to 2^63, so
    // the exact digits can only be expected of the wider type.
    if (sizeof(long double) > sizeof(double)) {
        EXPECT_STREQ(s.text(), "9223372036854775809.000000");
    }

    // Unlike the integer reader, this one takes a fraction and an exponent. It too skips leading
    // blanks and stops at the first byte that does not fit.
    EXPECT_EQ(string1(" 2.5e3junk").to_ldouble(), 2500.0L);
    EXPECT_EQ(string1("-0.125").to_ldouble(), -0.125L);
    EXPECT_EQ(string1("abc").to_ldouble(), 0.0L);
    EXPECT_EQ(string1("").to_ldouble(), 0.0L);
    if (sizeof(long double) > sizeof(double)) {
        EXPECT_EQ(string1("9223372036854775809").to_ldouble(), 9223372036854775809.0L);
    }
}

TEST(String1Numbers, LongDoubleWiderThanTheWorkBufferIsWhole) {
    string1 s;
    s.set_ldouble(1e300L);
    // 1e300 has 301 digits before the point, and the point with six decimals adds 7, which makes
    // 308.
    ASSERT_EQ(s.len, 301u + 7u);
    // Only the first digit is checked, because the nearest binary value to 1e300 is not a one
    // followed by zeros. Reading the text back below checks the remaining digits.
    EXPECT_EQ(s.text()[0], '1');
    EXPECT_STREQ(s.text() + 301, ".000000");
    EXPECT_EQ(s.to_ldouble(), 1e300L);
    s.set_ldouble(-1e300L);
    // The minus sign adds one byte to the 308.
    EXPECT_EQ(s.len, 309u);
    EXPECT_EQ(s.status, 0);
}

TEST(String1Edit, EraseTruncatesRefitsOrDoesNothing) {
    string1 s("abcdef");
    s.erase(1, 2);
    EXPECT_STREQ(s.text(), "adef");
    EXPECT_EQ(s.len, 4u);
    EXPECT_EQ(s.cap, 8u);

    string1 t("a sixteen chars!x");  // 17 bytes in a 24-byte block; erasing 10 refits to 8
    t.erase(2, 10);
    EXPECT_STREQ(t.text(), "a ars!x");
    EXPECT_EQ(t.cap, 8u);

    // A start at or past the end, or a count of 0, changes nothing. A count reaching past the end
    // is cut to what is there; with pos 2 and n UINT32_MAX, a plain pos + n would wrap to 1 and
    // miss the end.
    const struct {
        std::uint32_t pos, n;
        const char *text;
        std::uint32_t len;
    } rows[] = {{6, 1, "abcdef", 6},      {7, 1, "abcdef", 6},    {2, 0, "abcdef", 6}, {2, 4, "ab", 2},
                {2, UINT32_MAX, "ab", 2}, {0, UINT32_MAX, "", 0}, {5, 1, "abcde", 5},  {UINT32_MAX, 1, "abcdef", 6}};
    for (const auto &r : rows) {
        string1 e("abcdef");
        e.erase(r.pos, r.n);
        EXPECT_STREQ(e.text(), r.text) << r.pos << "," << r.n;
        EXPECT_EQ(e.len, r.len) << r.pos << "," << r.n;
        EXPECT_EQ(e.cap, 8u);  // cutting off the end keeps the block
    }
}

TEST(String1Edit, EraseWithinTheRecordedLengthPastTheText) {
    const unsigned char counted[] = {6, 'a', 'b', 'c', 0, 0, 0};
    string1 s(counted);
    // The start and count are held against len 6, not the 3-byte text. Removing "bc" and one zero
    // byte would leave a recorded length of 3, but the refit goes by the text, so len becomes 1.
    s.erase(1, 3);  // moves the zero bytes down, then fits the block to the text
    EXPECT_STREQ(s.text(), "a");
    EXPECT_EQ(s.len, 1u);
    EXPECT_EQ(s.cap, 8u);
}

TEST(String1Edit, InsertAndAppend) {
    string1 s("held");
    s.insert(2, string1("XY"));
    EXPECT_STREQ(s.text(), "heXYld");
    EXPECT_EQ(s.len, 6u);
    s.insert(0, string1(">"));
    // A position equal to len is valid and adds at the end.
    s.insert(s.len, string1("<"));
    EXPECT_STREQ(s.text(), ">heXYld<");
    // Eight bytes of text fill the first step completely, so the terminator pushes the block to
    // 16.
    EXPECT_EQ(s.cap, 16u);

    s.insert(s.len + 1, string1("never"));  // a position past the text changes nothing
    s.insert(UINT32_MAX, string1("never"));
    EXPECT_STREQ(s.text(), ">heXYld<");
    s.insert(1, string1());  // an empty text changes nothing
    EXPECT_STREQ(s.text(), ">heXYld<");
    EXPECT_EQ(s.len, 8u);

    string1 a("ab");
    a.status = -1901;
    a += string1("cd");
    a.append(string1("e"));
    EXPECT_STREQ(a.text(), "abcde");
    EXPECT_EQ(a.status, 0);  // an insertion clears the record
}

TEST(String1Edit, InsertingAStringIntoItself) {
    string1 s("abc");
    // The inserted text is the one being rebuilt, so it must stay readable until the joined text
    // is complete: "a" + "abc" + "bc".
    s.insert(1, s);
    EXPECT_STREQ(s.text(), "aabcbc");
    s.append(s);
    EXPECT_STREQ(s.text(), "aabcbcaabcbc");
    EXPECT_EQ(s.len, 12u);
    s += s;
    EXPECT_EQ(s.len, 24u);
    EXPECT_STREQ(s.text(), "aabcbcaabcbcaabcbcaabcbc");
}

TEST(String1Edit, InsertWithRecordedLengthBeyondTheText) {
    const unsigned char counted[] = {5, 'a', 'b', 0, 0, 0};
    string1 s(counted);  // text "ab", len 5
    // Position 4 is accepted because it is within len 5, although the text ends at 2. The new
    // length counts the recorded one, 5 + 1 = 6, while the visible text is only three bytes long.
    s.insert(4, string1("X"));
    EXPECT_EQ(s.len, 6u);
    EXPECT_STREQ(s.text(), "abX");  // the pieces join at the end of the text
    string1 t(counted);
    t.insert(1, string1("X"));
    EXPECT_STREQ(t.text(), "aXb");
    EXPECT_EQ(t.len, 6u);
}

TEST(String1Edit, RemoveFirstAndMakeEmpty) {
    string1 s("abcabc");
    // Only the first match, at offset 1, goes: "a" and the remaining "abc" close up.
    s.remove_first(string1("bc"));
    EXPECT_STREQ(s.text(), "aabc");
    s -= string1("zz");
    EXPECT_STREQ(s.text(), "aabc");
    // An empty pattern is not searched for, so nothing is erased.
    s -= string1("");
    EXPECT_STREQ(s.text(), "aabc");
    // The pattern is the string itself. It matches at offset 0 over its whole length, which leaves
    // an empty text.
    s.remove_first(s);
    EXPECT_STREQ(s.text(), "");
    EXPECT_EQ(s.len, 0u);

    string1 e("some text");
    e.status = -1901;
    e.errloc = 40102;
    // Unlike the assignments, emptying keeps the status and location already recorded, so an
    // earlier failure can still be read afterwards.
    e.make_empty();
    EXPECT_STREQ(e.text(), "");
    EXPECT_EQ(e.len, 0u);
    EXPECT_EQ(e.cap, 16u);
    EXPECT_EQ(e.status, -1901);
    EXPECT_EQ(e.errloc, 40102);
}

TEST(String1Derive, Extract) {
    const string1 s("abcdef");
    // A start within the string, or exactly at its end, gives a result with the full length asked
    // for, padded with zero bytes: from 4 for 5 gives "ef" and three zeros. A start beyond the end
    // gives length 0.
    const struct {
        std::uint32_t pos, n;
        std::string bytes;  // str[0..len]
        std::uint32_t len;
    } rows[] = {
        {1, 3, std::string("bcd\0", 4), 3},    {4, 5, std::string("ef\0\0\0\0", 6), 5},
        {6, 3, std::string("\0\0\0\0", 4), 3}, {2, 0, std::string("\0", 1), 0},
        {7, 2, std::string("\0", 1), 0},       {UINT32_MAX, 2, std::string("\0", 1), 0},
    };
    for (const auto &r : rows) {
        const string1 e = s.extract(r.pos, r.n);
        EXPECT_EQ(e.len, r.len) << r.pos << "," << r.n;
        // One byte more than len is read so that the terminator is checked as well.
        EXPECT_EQ(bytes_of(e, e.len + 1), r.bytes) << r.pos << "," << r.n;
    }
    EXPECT_STREQ(s.text(), "abcdef");
}

TEST(String1Derive, CaseCopiesChangeAsciiLettersOnly) {
    // The second byte of a double-byte character changes too when it lies in the letter range.
    const string1 s("aZ\x82\x61\x83\x41 _{@");
    // The last characters sit at the edges of the letter ranges: '@' comes just before 'A' and '{'
    // just after 'z', so a bound that is off by one would change them.
    const string1 up = s.upper_copy();
    const string1 low = s.lower_copy();
    EXPECT_STREQ(up.text(), "AZ\x82\x41\x83\x41 _{@");
    EXPECT_STREQ(low.text(), "az\x82\x61\x83\x61 _{@");
    EXPECT_STREQ(s.text(), "aZ\x82\x61\x83\x41 _{@");
    EXPECT_EQ(up.len, s.len);
}

TEST(String1Derive, ConcatenationAndRemoval) {
    EXPECT_STREQ((string1("ab") + string1("cd")).text(), "abcd");
    EXPECT_STREQ(("ab" + string1("cd")).text(), "abcd");
    EXPECT_STREQ((string1("ab") + "cd").text(), "abcd");
    EXPECT_STREQ(('x' + string1("yz")).text(), "xyz");
    EXPECT_STREQ((string1("ab") + 'c').text(), "abc");
    EXPECT_STREQ((string1("abcabc") - string1("bc")).text(), "aabc");
    const string1 a("ab");
    // Both operands are the same object, which must come out unchanged.
    const string1 sum = a + a;
    EXPECT_STREQ(sum.text(), "abab");
    EXPECT_EQ(sum.len, 4u);
    EXPECT_STREQ(a.text(), "ab");
}

TEST(String1Compare, CompareAndRelations) {
    const string1 hello("Hello");
    // Without folding, 'H' (0x48) is below 'h' (0x68), hence the negative result; option bit 0
    // makes the two equal.
    EXPECT_LT(hello.compare(string1("hello"), 0), 0);
    EXPECT_EQ(hello.compare(string1("hello"), 1), 0);
    EXPECT_LT(hello.compare(string1("hello"), 2), 0);  // only bit 0 counts
    EXPECT_EQ(hello.compare(string1("HELLO"), 3), 0);
    // The byte-wise entries are used even with double-byte text: full-width a and A differ under options 1.
    EXPECT_GT(string1("\x82\x81").compare(string1("\x82\x60"), 1), 0);

    // The ordering goes by unsigned byte value: "Z" (0x5A) is below "a" (0x61), and the lead byte
    // 0x81 is above '~' (0x7E). Signed characters would put it below.
    const string1 a("a"), ab("ab"), Z("Z"), high("\x81\x40");
    EXPECT_TRUE(a < ab);
    EXPECT_TRUE(Z < a);
    EXPECT_TRUE(ab > a);
    EXPECT_TRUE(high > string1("~~~~"));
    EXPECT_TRUE(a <= a);
    EXPECT_TRUE(a >= a);
    EXPECT_TRUE(a == string1("a"));
    EXPECT_TRUE(a != ab);
    EXPECT_FALSE(a == ab);
    EXPECT_FALSE(ab < a);
    // Equality looks at the texts, not at the recorded lengths.
    EXPECT_TRUE(string1('\0') == string1());
}

TEST(String1Compare, Find) {
    const string1 hello("Hello");
    // The result is a byte offset from 0, or -1 for no match. As in compare, only bit 0 of the
    // options folds case, so 2 acts like 0 and 3 like 1.
    EXPECT_EQ(hello.find(string1("LL"), 1), 2);
    EXPECT_EQ(hello.find(string1("LL"), 0), -1);
    EXPECT_EQ(hello.find(string1("LL"), 2), -1);
    EXPECT_EQ(hello.find(string1("LL"), 3), 2);
    EXPECT_EQ(hello.find(string1("o"), 0), 4);
    EXPECT_EQ(hello.find(string1(""), 0), -1);                // an empty pattern is not searched for
    EXPECT_EQ(hello.find(string1('\0'), 0), 0);               // len 1 with an empty text is
    EXPECT_EQ(string1("\x83\x41").find(string1("A"), 0), 1);  // byte-wise: inside the double-byte character
}

// Out of memory: each operation, its error location, and what the string holds afterwards.

TEST(String1OutOfMemory, ConstructorsHoldAnEmptyUsableText) {
    const unsigned char counted[] = {2, 'h', 'i'};
    // Built before the failure is armed, so the copy constructor has a whole source and only its
    // own request can fail.
    const string1 source("source");
    for (int which = 0; which < 6; ++which) {
        failing_request fail;
        // Building the string through a lambda lets one loop cover six constructors.
        string1 s = [&]() -> string1 {
            switch (which) {
                case 0:
                    return string1();
                case 1:
                    return string1('c');
                case 2:
                    return string1("text");
                case 3:
                    return string1('c', 5);
                case 4:
                    return string1(counted);
                default:
                    return string1(source);
            }
        }();
        // The setting is dropped while fail is still in scope, because the assignment further down
        // needs a block.
        platform::heap_fail_reset();
        // The copy made by the return is guaranteed elision; the failed object is the one seen here.
        EXPECT_EQ(s.status, -1901) << which;
        EXPECT_EQ(s.errloc, 40101) << which;
        // The text pointer is valid even when the string got no block, so callers can read it
        // without a null check.
        EXPECT_NE(s.text(), nullptr);
        EXPECT_STREQ(s.text(), "") << which;
        EXPECT_EQ(s.len, 0u) << which;
        EXPECT_EQ(s.find(string1("x"), 0), -1);
        s = "usable again";
        EXPECT_STREQ(s.text(), "usable again");
        EXPECT_EQ(s.status, 0);
        EXPECT_EQ(s.errloc, 0);
    }
}

TEST(String1OutOfMemory, AssignmentsAndInsertionsRecord40101) {
    const unsigned char counted[] = {2, 'h', 'i'};
    const string1 other("other");
    // The lambdas capture nothing and share one signature, so they fit a plain function pointer;
    // the operands come in as arguments and each row uses the ones it needs.
    const struct {
        const char *name;
        void (*op)(string1 &, const string1 &, const unsigned char *);
    } ops[] = {
        {"set_char", [](string1 &s, const string1 &, const unsigned char *) { s.set_char('c'); }},
        {"set_text", [](string1 &s, const string1 &, const unsigned char *) { s = "new"; }},
        {"set_string", [](string1 &s, const string1 &o, const unsigned char *) { s = o; }},
        {"set_counted", [](string1 &s, const string1 &, const unsigned char *c) { s = c; }},
        {"set_bytes", [](string1 &s, const string1 &, const unsigned char *) { s.set_bytes("xyz", 3); }},
        {"insert", [](string1 &s, const string1 &o, const unsigned char *) { s.insert(1, o); }},
        {"append", [](string1 &s, const string1 &o, const unsigned char *) { s += o; }},
        {"make_empty", [](string1 &s, const string1 &, const unsigned char *) { s.make_empty(); }},
    };
    for (const auto &op : ops) {
        // The string starts with a real text and block, so the checks below show that a failed
        // operation drops the old text instead of keeping it.
        string1 s("before");
        {
            // The inner scope ends the failure before the checks and before the string is used
            // again.
            failing_request fail;
            op.op(s, other, counted);
        }
        EXPECT_EQ(s.status, -1901) << op.name;
        EXPECT_EQ(s.errloc, 40101) << op.name;
        EXPECT_STREQ(s.text(), "") << op.name;
        EXPECT_EQ(s.len, 0u) << op.name;
        // Usable afterwards, every operation on the empty text included.
        s.erase(0, 5);
        // An insertion that succeeds clears the record, which is why status is 0 two lines on; the
        // erase before it finds nothing to remove.
        s.insert(0, string1("again"));
        EXPECT_STREQ(s.text(), "again") << op.name;
        EXPECT_EQ(s.status, 0);
    }
}

TEST(String1OutOfMemory, RefitKeepsTheTextInItsOldBlock) {
    string1 s("abcdefghij");
    {
        failing_request fail;
        // Eight bytes remain, and the rule gives 16 for them, the size the block already has. The
        // recorded failure shows that the refit asks for a new block even so.
        s.erase(1, 2);
    }
    EXPECT_EQ(s.status, -1901);
    EXPECT_EQ(s.errloc, 40102);
    // The bytes are closed up in the old block before the new one is requested, so the erase is
    // complete although the request failed.
    EXPECT_STREQ(s.text(), "adefghij");
    EXPECT_EQ(s.len, 8u);
    EXPECT_EQ(s.cap, 16u);
    s.erase(0, 1);  // a later success leaves the record alone
    EXPECT_STREQ(s.text(), "defghij");
    EXPECT_EQ(s.errloc, 40102);
}

TEST(String1OutOfMemory, CopyOutsReturnNullAndLeaveTheString) {
    const struct {
        const char *name;
        char *(*op)(string1 &);
        std::int32_t errloc;
    } ops[] = {
        {"copy_out", [](string1 &s) { return s.copy_out(); }, 60201},
        {"copy_out_extra", [](string1 &s) { return s.copy_out_extra(3); }, 61001},
        {"copy_out_min", [](string1 &s) { return s.copy_out_min(50); }, 61101},
    };
    // The location tells which copy-out failed, so each row carries its own expected code.
    for (const auto &op : ops) {
        string1 s("text");
        {
            failing_request fail;
            EXPECT_EQ(op.op(s), nullptr) << op.name;
        }
        EXPECT_EQ(s.status, -1901) << op.name;
        EXPECT_EQ(s.errloc, op.errloc) << op.name;
        EXPECT_STREQ(s.text(), "text");
        EXPECT_EQ(s.len, 4u);
        owned_block ok{op.op(s)};  // a later success leaves the record alone
        EXPECT_NE(ok.p, nullptr);
        EXPECT_EQ(s.errloc, op.errloc);
    }
}

TEST(String1OutOfMemory, OversizedCopyOutsFailWithoutWrappingRound) {
    string1 s("text");
    // The request counter is read first so the test can show that the sizes are refused before the
    // heap is asked.
    const std::uint64_t before = platform::heap_requests();
    // In 32 bits UINT32_MAX + 4 + 1 wraps to 4, and a block of that size could not even hold
    // "text" with its terminator.
    EXPECT_EQ(s.copy_out_extra(UINT32_MAX), nullptr);  // k + len + 1 is beyond 32 bits
    EXPECT_EQ(s.errloc, 61001);
    EXPECT_EQ(s.copy_out_min(UINT32_MAX), nullptr);
    EXPECT_EQ(s.errloc, 61101);
    EXPECT_EQ(platform::heap_requests(), before);

    // The rule gives (4294967295 / 8 + 1) * 8 = 2^32, which is 0 in 32 bits. The constructor has
    // to report a failure here instead of filling a block that is far too small.
    string1 fill('f', UINT32_MAX);  // the capacity rule would wrap round to 0
    EXPECT_EQ(fill.status, -1901);
    EXPECT_EQ(fill.errloc, 40101);
    EXPECT_EQ(fill.len, 0u);
    EXPECT_STREQ(fill.text(), "");
}

TEST(String1OutOfMemory, NumberAssignmentsKeepTheText) {
    string1 s("keep");
    {
        failing_request fail;
        // The first request is for a work buffer and comes before the string is touched, so its
        // failure leaves the text as it was.
        s.set_long(5);
    }
    EXPECT_EQ(s.status, -1901);
    EXPECT_EQ(s.errloc, 70501);
    EXPECT_STREQ(s.text(), "keep");
    {
        failing_request fail;
        s.set_ldouble(5.0L);
    }
    EXPECT_EQ(s.errloc, 70601);
    EXPECT_STREQ(s.text(), "keep");
    {
        failing_request fail(2);  // the buffer for a text wider than the work buffer
        s.set_ldouble(1e300L);
    }
    EXPECT_EQ(s.errloc, 70601);
    EXPECT_STREQ(s.text(), "keep");
    EXPECT_EQ(s.len, 4u);

    {
        failing_request fail(2);  // the work buffer is there, the new text's block is not
        s.set_long(5);
    }
    // By the second request the work has passed to the text assignment. The location is therefore
    // that of an assignment, and the old text is gone, unlike in the cases above.
    EXPECT_EQ(s.errloc, 40101);
    EXPECT_STREQ(s.text(), "");

    s.set_long(77);  // success clears the record through set_text
    EXPECT_STREQ(s.text(), "77");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.errloc, 0);
}

// A concatenation or removal whose block request fails reports it on the result and holds no part of the text:
// each form, failing each of its requests in turn (the copy of the left operand, the string made of a text or a
// character on the right, the joined text).
TEST(String1OutOfMemory, ConcatenationAndRemovalReportTheFailure) {
    const string1 ab("ab");
    const string1 cd("cd");
    const string1 abcabc("abcabc");
    const string1 bc("bc");
    // The function takes four operands so that the six forms share one signature; whole is the
    // text that a run without failures gives.
    struct form {
        const char *label;
        string1 (*make)(const string1 &, const string1 &, const string1 &, const string1 &);
        const char *whole;
    };
    const form forms[] = {
        {"s+s", [](const string1 &a, const string1 &b, const string1 &, const string1 &) { return a + b; }, "abcd"},
        {"t+s", [](const string1 &, const string1 &b, const string1 &, const string1 &) { return "ab" + b; }, "abcd"},
        {"s+t", [](const string1 &a, const string1 &, const string1 &, const string1 &) { return a + "cd"; }, "abcd"},
        {"c+s", [](const string1 &, const string1 &b, const string1 &, const string1 &) { return 'x' + b; }, "xcd"},
        {"s+c", [](const string1 &a, const string1 &, const string1 &, const string1 &) { return a + 'c'; }, "abc"},
        {"s-s", [](const string1 &, const string1 &, const string1 &x, const string1 &y) { return x - y; }, "aabc"},
    };
    for (const form &f : forms) {
        // A run without failures counts the block requests of this form, and that count sets how
        // many failure points the loop below goes through.
        const std::uint64_t before = platform::heap_requests();
        EXPECT_STREQ(f.make(ab, cd, abcabc, bc).text(), f.whole) << f.label;
        const std::uint64_t requests = platform::heap_requests() - before;
        for (std::uint32_t n = 1; n <= requests; ++n) {
            // Each form is run again from the start with a different request failing, so
            // temporaries and the final join are each hit once.
            platform::heap_fail_nth(n);
            const string1 r = f.make(ab, cd, abcabc, bc);
            platform::heap_fail_reset();
            EXPECT_EQ(r.status, -1901) << f.label << " n=" << n;
            // The removal keeps the whole text when only the fitted block after its erase is missing.
            const bool whole_kept = std::strcmp(r.text(), f.whole) == 0 && r.errloc == 40102;
            // A partial result such as "ab" on its own would fail here: the text must be empty, or
            // be the whole removal result with the refit location recorded.
            EXPECT_TRUE(std::strcmp(r.text(), "") == 0 || whole_kept) << f.label << " n=" << n << ": " << r.text();
        }
    }
}

// A string without a block of its own (after a failed request) has its own terminator: a write through it
// changes no other string.
TEST(String1OutOfMemory, EmptyTextsAfterFailuresAreNotShared) {
    // The failure setting is local to the lambda and ends with it, while the string is built
    // directly in the outer variable.
    string1 a = [] {
        failing_request fail;
        return string1("a");
    }();
    string1 b = [] {
        failing_request fail;
        return string1("b");
    }();
    ASSERT_EQ(a.status, -1901);
    ASSERT_EQ(b.status, -1901);
    EXPECT_NE(a.char_ptr(0), b.char_ptr(0));
    *a.char_ptr(0) = 'X';
    EXPECT_STREQ(b.text(), "");
    // Created after the write through a, so a terminator shared between strings would show up here
    // as "X".
    string1 c = [] {
        failing_request fail;
        return string1();
    }();
    EXPECT_STREQ(c.text(), "");
    *a.char_ptr(0) = '\0';
    // The string still has no block of its own at this point, so the assignment has to give it one
    // without releasing its built-in terminator.
    a = "again";
    EXPECT_STREQ(a.text(), "again");
}

}  // namespace
}  // namespace brodix1d
