// Line input, whole lines of any length, string1 lines, and line-end translation, in both modes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "containers/string1.h"
#include "fio_support.h"

namespace brodix1d::testing {
namespace {

class Stdfio1Text : public fio_modes {};

#ifdef _WIN32
// Text mode on Windows turns 13 10 into 10 on input and back on output; elsewhere the runtime
// passes the bytes through. The text-file test picks its expected strings by this.
constexpr bool runtime_converts_line_ends = true;
#else
constexpr bool runtime_converts_line_ends = false;
#endif

// One get_line call: the size passed in, then the return value, buffer text and line_done expected
// after it.
struct line_step {
    std::int32_t size;
    int result;
    const char *text;
    int done;
};

// The three steps run in order on one open file, so each starts at the byte where the one before
// it stopped.
struct line_case {
    const char *label;
    const char *content;
    line_step steps[3];
};

// The same answers come from the runtime's line read (stream mode) and from character input (handle mode, or a
// stream under translation), except at a last line without a line end.
const line_case line_cases[] = {
    {"buffer shorter than the line", "abcdefg\n", {{5, 0, "abcd", 0}, {5, 0, "efg\n", 1}, {5, 1, "", 0}}},
    {"size 1 reads nothing", "abcdefg\n", {{1, 0, "", 0}, {100, 0, "abcdefg\n", 1}, {100, 1, "", 0}}},
    {"exact size", "abcdefg\nh\n", {{9, 0, "abcdefg\n", 1}, {3, 0, "h\n", 1}, {3, 1, "", 0}}},
    {"longer buffer", "ab\n\ncd\n", {{100, 0, "ab\n", 1}, {100, 0, "\n", 1}, {100, 0, "cd\n", 1}}},
};

// With size 5, "abcdefg\n" arrives in two pieces. The first holds "abcd" and its terminator with
// line_done 0, the second "efg\n" with line_done 1. The third call meets the end and returns 1. A
// result of 0 therefore does not mean a complete line; line_done tells that.
TEST_P(Stdfio1Text, LineInputBySize) {
    for (const std::uint8_t xl : {std::uint8_t{0}, std::uint8_t{1}}) {
        for (const line_case &c : line_cases) {
            SCOPED_TRACE(std::string(c.label) + (xl ? " (translating)" : ""));
            const auto p = dir.write("f", c.content);
            stdfio1 f;
            open_in(f, GetParam(), p, "rb");
            f.xlate = xl;
            for (const line_step &s : c.steps) {
                char buf[100];
                // The fill leaves no zero byte in the buffer, so the string comparison holds only
                // if get_line writes the terminator itself, even at size 1 and at the end of the
                // file.
                std::memset(buf, 'x', sizeof buf);
                EXPECT_EQ(f.get_line(buf, s.size), s.result);
                EXPECT_STREQ(buf, s.text);
                EXPECT_EQ(f.line_done, s.done);
            }
        }
    }
}

// Size 0 is accepted and does nothing, while a negative size is an error.
TEST_P(Stdfio1Text, LineInputEdgeSizes) {
    const auto p = dir.write("f", "abc\n");
    stdfio1 f;
    open_in(f, GetParam(), p, "rb");
    // The four characters have no terminator, hence memcmp below and not a string comparison.
    char buf[4] = {'k', 'e', 'e', 'p'};
    EXPECT_EQ(f.get_line(buf, 0), 0);  // no room: the buffer receives nothing
    EXPECT_EQ(std::memcmp(buf, "keep", 4), 0);
    // The expected error location is the mode's cls times 10000 plus 1801; a cls of 2, for
    // example, gives 21801.
    EXPECT_FIO_FAIL(f.get_line(buf, -1), f, fio_bad_line_size, GetParam().cls * 10000 + 1801);
    // Translation switches a stream to character input, so the size check has to hold on that path
    // too, with the same location.
    f.xlate = 1;
    EXPECT_FIO_FAIL(f.get_line(buf, -1), f, fio_bad_line_size, GetParam().cls * 10000 + 1801);
}

// The runtime's line read returns a last line without a line end first and the end on the next call; character
// input meets the end in the same call.
TEST_P(Stdfio1Text, LastLineWithoutLineEnd) {
    for (const std::uint8_t xl : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(xl ? "translating" : "plain");
        // Only a stream without translation uses the runtime's line read; a handle, or either mode
        // with xlate set, goes character by character.
        const bool by_runtime = !GetParam().handle && xl == 0;
        stdfio1 f;
        open_in(f, GetParam(), dir.write("f", "ab"), "rb");
        f.xlate = xl;
        char buf[16];
        // Character input returns 1 although "ab" has arrived, so a caller that drops the buffer
        // on 1 would lose the last line.
        EXPECT_EQ(f.get_line(buf, 16), by_runtime ? 0 : 1);
        EXPECT_STREQ(buf, "ab");
        // No line end was met, so line_done stays 0 whichever way the text was read.
        EXPECT_EQ(f.line_done, 0);
        EXPECT_EQ(f.get_line(buf, 16), 1);
        EXPECT_STREQ(buf, "");
    }
}

// The modes differ after a final line end: a stream hands out one more empty line before it
// returns 1, a handle returns 1 at once. An empty file shows the same difference, with one empty
// line from a stream and none from a handle.
TEST_P(Stdfio1Text, WholeLines) {
    struct row {
        const char *label;
        const char *content;
        const char *stream_lines[4];  // null: the call returns 1 with a null line
        const char *handle_lines[4];
    };
    const row rows[] = {
        {"line end at the end", "x\n", {"x\n", "", nullptr}, {"x\n", nullptr}},
        {"last line without line end", "a\nb", {"a\n", "b", nullptr}, {"a\n", "b", nullptr}},
        {"empty file", "", {"", nullptr}, {nullptr}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.label);
        stdfio1 f;
        open_in(f, GetParam(), dir.write("f", r.content), "rb");
        const char *const *expected = GetParam().handle ? r.handle_lines : r.stream_lines;
        // The loop has no limit of its own and stops at the null entry, so each list of expected
        // lines must end with a null.
        for (int i = 0;; ++i) {
            // Starting from a pointer that is not null shows that the call at the end of the file
            // sets it to null itself.
            char *line = f.name;
            const int result = f.get_line_alloc(&line);
            if (expected[i] == nullptr) {
                EXPECT_EQ(result, 1);
                EXPECT_EQ(line, nullptr);
                break;
            }
            ASSERT_EQ(result, 0) << "line " << i;
            EXPECT_STREQ(line, expected[i]);
            // A returned line belongs to the caller and goes back through platform::heap_free.
            platform::heap_free(line);
        }
    }
}

TEST_P(Stdfio1Text, LongLineAcrossThreeChunks) {
    const std::string text = std::string(1200, 'L') + "\n";
    stdfio1 f;
    open_in(f, GetParam(), dir.write("f", text + "next\n"), "rb");
    char *line = nullptr;
    // Taken after the open, so that only the requests of get_line_alloc are counted.
    const std::uint64_t before = platform::heap_requests();
    ASSERT_EQ(f.get_line_alloc(&line), 0);
    EXPECT_EQ(platform::heap_requests() - before, 4u);  // chunks of 511, 511 and 179 characters, then the line
    EXPECT_EQ(std::strlen(line), 1201u);
    EXPECT_EQ(line, text);
    platform::heap_free(line);
    // The second line must start right after the first line end, with nothing left over from the
    // three chunks.
    ASSERT_EQ(f.get_line_alloc(&line), 0);
    EXPECT_STREQ(line, "next\n");
    platform::heap_free(line);
}

// A line longer than 100 chunks grows the chunk table; sizes below 2 count as 2 (one character per chunk).
TEST_P(Stdfio1Text, LinesOfAnyLengthAndTinyChunks) {
    const std::string text = std::string(150, 'v') + "\n";
    // At 2 and below, the 151 characters need 151 chunks and pass the table's 100. At 3 a chunk
    // holds two characters, so 76 chunks are enough and the table need not grow.
    for (const std::int32_t size : {-5, 0, 1, 2, 3}) {
        SCOPED_TRACE(size);
        stdfio1 f;
        open_in(f, GetParam(), dir.write("f", text + "w\n"), "rb");
        f.bufsize = size;
        char *line = nullptr;
        ASSERT_EQ(f.get_line_alloc(&line), 0);
        EXPECT_EQ(line, text);
        platform::heap_free(line);
        ASSERT_EQ(f.get_line_alloc(&line), 0);
        EXPECT_STREQ(line, "w\n");
        platform::heap_free(line);
    }
    stdfio1 f;
    // The table also grows at the default chunk size: 60001 characters in chunks of 511 make 118
    // chunks.
    open_in(f, GetParam(), dir.write("g", std::string(60000, 'g') + "\n"), "rb");
    char *line = nullptr;
    ASSERT_EQ(f.get_line_alloc(&line), 0);
    EXPECT_EQ(std::strlen(line), 60001u);
    platform::heap_free(line);
}

// Unlike get_line on a handle, get_line_str returns 0 for the last line without a line end in both
// modes, and 1 only on the call after it.
TEST_P(Stdfio1Text, SkipAndString1Lines) {
    stdfio1 f;
    open_in(f, GetParam(), dir.write("f", "one\ntwo\nthree"), "rb");
    EXPECT_EQ(f.skip_line(), 0);
    // The old text shows that a line replaces the string and is not appended to it.
    string1 target("old");
    EXPECT_EQ(f.get_line_str(target), 0);
    EXPECT_STREQ(target.text(), "two\n");
    EXPECT_EQ(f.get_line_str(target), 0);
    EXPECT_STREQ(target.text(), "three");
    EXPECT_EQ(f.get_line_str(target), 1);
    // Reaching the end empties the target, so the previous line does not linger in it.
    EXPECT_STREQ(target.text(), "");
    EXPECT_EQ(f.skip_line(), 1);
}

TEST_P(Stdfio1Text, WritesString1) {
    const auto p = dir / "out";
    {
        stdfio1 f;
        open_in(f, GetParam(), p, "wb");
        const string1 s("held text\n");
        EXPECT_EQ(f.put_string1(s), 0);
        EXPECT_STREQ(s.text(), "held text\n");
        // The switches take effect between writes: the line end already written stays a single 10,
        // and the next one gets a 13 before it.
        f.xlate = 1;
        f.put_cr = 1;
        EXPECT_EQ(f.put_string1(string1("x\n")), 0);
    }
    EXPECT_EQ(read_file(p), "held text\nx\r\n");
}

// One file content, the four input switches and the first line they should give.
struct input_case {
    const char *label;
    const char *content;
    std::uint8_t xlate, skip_cr, strip_nl;
    // The character that ends a line in memory. With '|' the byte 10 is ordinary text, so "x\ny|z"
    // gives "x\ny|" as its first line.
    char nl_mem;
    const char *line;
    // Stays 1 when the line end is stripped, which leaves it as the sign that the line was
    // complete.
    int done;
};

TEST_P(Stdfio1Text, TranslatedInputOnBinaryFiles) {
    const input_case cases[] = {
        {"carriage return dropped", "a\r\nb", 1, 1, 0, 10, "a\n", 1},
        {"line end stripped too", "a\r\nb", 1, 1, 1, 10, "a", 1},
        {"no translation keeps 13", "a\r\nb", 0, 1, 1, 10, "a\r\n", 1},
        {"translation without skip_cr", "a\r\nb", 1, 0, 0, 10, "a\r\n", 1},
        {"line end 124 in memory", "x\ny|z", 1, 0, 0, '|', "x\ny|", 1},
        {"line end 124 stripped", "x\ny|z", 1, 0, 1, '|', "x\ny", 1},
    };
    for (const input_case &c : cases) {
        SCOPED_TRACE(c.label);
        // The switches must act alike on a line read into a buffer and on one allocated whole.
        for (const bool whole : {false, true}) {
            stdfio1 f;
            open_in(f, GetParam(), dir.write("f", c.content), "rb");
            // xlate governs the other three: with it at 0, skip_cr and strip_nl are set in one row
            // and "a\r\n" still arrives unchanged.
            f.xlate = c.xlate;
            f.skip_cr = c.skip_cr;
            f.strip_nl = c.strip_nl;
            f.nl_mem = c.nl_mem;
            if (whole) {
                char *line = nullptr;
                ASSERT_EQ(f.get_line_alloc(&line), 0);
                EXPECT_STREQ(line, c.line);
                platform::heap_free(line);
            } else {
                char buf[32];
                EXPECT_EQ(f.get_line(buf, 32), 0);
                EXPECT_STREQ(buf, c.line);
            }
            EXPECT_EQ(f.line_done, c.done);
        }
    }
}

// One text, the output switches and the bytes expected in the file, once for put_str and once for
// put_char.
struct output_case {
    const char *label;
    const char *text;
    std::uint8_t xlate, put_cr, add_nl;
    char nl_mem;
    const char *bytes;       // put_str
    const char *char_bytes;  // the same characters through put_char, which adds no line end
};

// As on input, xlate at 0 disables the rest: "ab\n" is written as it stands although put_cr and
// add_nl are 1. With both at 1 and xlate on, "ab" becomes "ab\r\n", because the added line end
// gets its 13 as well.
TEST_P(Stdfio1Text, TranslatedOutputOnBinaryFiles) {
    const output_case cases[] = {
        {"carriage return put before the line end", "ab\n", 1, 1, 0, 10, "ab\r\n", "ab\r\n"},
        {"line end added", "ab", 1, 1, 1, 10, "ab\r\n", "ab"},
        {"line end added without 13", "ab", 1, 0, 1, 10, "ab\n", "ab"},
        {"no translation: string alone", "ab\n", 0, 1, 1, 10, "ab\n", "ab\n"},
        {"line end 124 in memory", "a|b", 1, 0, 0, '|', "a\nb", "a\nb"},
    };
    for (const output_case &c : cases) {
        SCOPED_TRACE(c.label);
        const auto p = dir / "out";
        {
            stdfio1 f;
            open_in(f, GetParam(), p, "wb");
            f.xlate = c.xlate;
            f.put_cr = c.put_cr;
            f.add_nl = c.add_nl;
            f.nl_mem = c.nl_mem;
            ASSERT_EQ(f.put_str(c.text), 0);
        }
        EXPECT_EQ(read_file(p), c.bytes);
        {
            stdfio1 f;
            // Opening the same path with "wb" again empties it, so the second comparison sees only
            // the bytes from put_char.
            open_in(f, GetParam(), p, "wb");
            f.xlate = c.xlate;
            f.put_cr = c.put_cr;
            f.nl_mem = c.nl_mem;
            for (const char *q = c.text; *q != 0; ++q) ASSERT_EQ(f.put_char(*q), 0);
        }
        EXPECT_EQ(read_file(p), c.char_bytes);
    }
}

// On a text file the runtime converts line ends (on Windows), so the class neither drops nor adds 13 itself.
TEST_P(Stdfio1Text, TextFilesLeaveLineEndsToTheRuntime) {
    const auto in = dir.write("in", "a\rb\r\nc\r\n");
    {
        stdfio1 f;
        open_in(f, GetParam(), in, "rt");
        EXPECT_EQ(f.binary, 0);
        f.xlate = 1;
        f.skip_cr = 1;
        char buf[32];
        EXPECT_EQ(f.get_line(buf, 32), 0);
        // The 13 between a and b is not followed by 10, so it stays on both platforms. The one
        // before the line end goes only where the runtime converts, although skip_cr is set.
        EXPECT_STREQ(buf, runtime_converts_line_ends ? "a\rb\n" : "a\rb\r\n");
        f.xlate = 0;
        char *line = nullptr;
        ASSERT_EQ(f.get_line_alloc(&line), 0);
        EXPECT_STREQ(line, runtime_converts_line_ends ? "c\n" : "c\r\n");
        platform::heap_free(line);
    }
    const auto out = dir / "out";
    {
        stdfio1 f;
        open_in(f, GetParam(), out, "wt");
        f.xlate = 1;
        f.put_cr = 1;
        ASSERT_EQ(f.put_str("x\ny\n"), 0);
    }
    // put_cr is set, yet Windows shows one 13 per line and not two, and elsewhere there is none.
    EXPECT_EQ(read_file(out), runtime_converts_line_ends ? "x\r\ny\r\n" : "x\ny\n");
}

INSTANTIATE_TEST_SUITE_P(Modes, Stdfio1Text, ::testing::Values(stream_mode, handle_mode), mode_name);

}  // namespace
}  // namespace brodix1d::testing
