// Block transfers, positions, lengths and the dispatch switches, in both modes over the same fixtures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "fio_support.h"
#include "platform/file_stream.h"

namespace brodix1d::testing {
namespace {

class Stdfio1Transfer : public fio_modes {};

// Both modes share the result and the bytes that arrive, but count has a different unit in each.
struct block_case {
    const char *label;
    const char *content;
    std::uint32_t size;
    std::uint32_t number;
    int result;
    std::int32_t stream_count;  // whole items
    std::int32_t handle_count;  // bytes
    const char *bytes;          // what arrives
};

// Four items of 3 bytes ask for 12 bytes where 10 exist. The stream counts 3 whole items, the
// handle 10 bytes, and the tenth byte reaches the buffer in both modes though it completes no
// item.
const block_case block_cases[] = {
    {"short read of single bytes", "abcd", 1, 10, 1, 4, 4, "abcd"},
    {"short read of 3-byte items", "0123456789", 3, 4, 1, 3, 10, "0123456789"},
    {"exact read of 5-byte items", "0123456789", 5, 2, 0, 2, 10, "0123456789"},
    {"read of an empty file", "", 1, 1, 1, 0, 0, ""},
};

TEST_P(Stdfio1Transfer, BlockReadsReportShortReadsAndCount) {
    const fio_mode m = GetParam();
    for (const block_case &c : block_cases) {
        SCOPED_TRACE(c.label);
        const auto p = dir.write("f", c.content);
        stdfio1 f;
        open_in(f, m, p, "rb");
        char buf[32] = {};
        EXPECT_EQ(f.read(buf, c.size, c.number), c.result);
        EXPECT_EQ(f.count, m.handle ? c.handle_count : c.stream_count);
        EXPECT_EQ(std::string(buf, std::strlen(c.bytes)), c.bytes);
        // A result of 1 means that the read ran into the end, so eof() must agree even on a
        // stream.
        if (c.result == 1) {
            EXPECT_EQ(f.eof(), 1);
        }

        stdfio1 g;
        open_in(g, m, p, "rb");
        void *block = nullptr;
        EXPECT_EQ(g.read_alloc(&block, c.size, c.number), c.result);
        // A block comes back even from the empty file with result 1, so the caller has to free it
        // after a short read as well.
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(g.count, m.handle ? c.handle_count : c.stream_count);
        EXPECT_EQ(std::memcmp(block, c.bytes, std::strlen(c.bytes)), 0);
        platform::heap_free(block);
    }
}

// A handle works on the product of size and number and takes 0 as a valid count; a stream refuses
// a zero in either argument.
TEST_P(Stdfio1Transfer, ZeroSizedReads) {
    const auto p = dir.write("f", "abc");
    stdfio1 f;
    open_in(f, GetParam(), p, "rb");
    // Points at something real beforehand, so that the null expected after a refusal must come
    // from read_alloc.
    void *block = &f;
    char buf[4];
    if (GetParam().handle) {
        // A byte count of 0 is a valid handle read: an empty block, nothing read.
        EXPECT_EQ(f.read_alloc(&block, 0, 5), 0);
        ASSERT_NE(block, nullptr);
        platform::heap_free(block);
        EXPECT_EQ(f.read(buf, 4, 0), 0);
        EXPECT_EQ(f.count, 0);
    } else {
        EXPECT_FIO_FAIL(f.read_alloc(&block, 1, 0), f, fio_bad_argument, 21101);
        EXPECT_EQ(block, nullptr);
        EXPECT_FIO_FAIL(f.read_alloc(&block, 0, 1), f, fio_bad_argument, 21101);
        EXPECT_FIO_FAIL(f.read(buf, 0, 1), f, fio_bad_argument, 21201);
    }
}

// A read of exactly the remaining bytes succeeds, and what eof() says right after it depends on
// the mode.
TEST_P(Stdfio1Transfer, EndOfFileBeforeAndAfterTheEnd) {
    const bool h = GetParam().handle;
    const auto p = dir.write("f", "ab");
    stdfio1 f;
    open_in(f, GetParam(), p, "rb");
    EXPECT_EQ(f.eof(), 0);
    char buf[4];
    EXPECT_EQ(f.read(buf, 1, 2), 0);
    // A stream learns of the end only by meeting it; a handle compares its position with the length.
    EXPECT_EQ(f.eof(), h ? 1 : 0);
    EXPECT_EQ(f.read(buf, 1, 1), 1);
    EXPECT_EQ(f.count, 0);
    EXPECT_EQ(f.eof(), 1);
    // Seeking clears the end condition that the failed read left behind.
    EXPECT_EQ(f.seek(0, 0), 0);
    EXPECT_EQ(f.eof(), 0);
    char ch = 'x';
    EXPECT_EQ(f.seek(0, 2), 0);
    EXPECT_EQ(f.get_char(&ch), 1);
    // At the end get_char stores 0 over the old character, so the result and not the character
    // tells the end.
    EXPECT_EQ(ch, 0);
}

// remaining() counts from the position and length() from the start of the file.
TEST_P(Stdfio1Transfer, RemainingAndLength) {
    const auto p = dir.write("big", std::string(10000, 'z'));
    stdfio1 f;
    open_in(f, GetParam(), p, "rb");
    std::int32_t n = 0;
    ASSERT_EQ(f.remaining(&n), 0);
    EXPECT_EQ(n, 10000);
    std::string buf(8192, 0);
    ASSERT_EQ(f.read(buf.data(), 1, 8192), 0);
    ASSERT_EQ(f.remaining(&n), 0);
    // 10000 less the 8192 bytes read. The first remaining() must have left the position at 0, or
    // the read would have come up short.
    EXPECT_EQ(n, 1808);
    ASSERT_EQ(f.length(&n), 0);
    EXPECT_EQ(n, 10000);
    // A null result pointer is accepted and still returns 0.
    EXPECT_EQ(f.remaining(nullptr), 0);
    EXPECT_EQ(f.length(nullptr), 0);
}

TEST_P(Stdfio1Transfer, SeekTellAndRewind) {
    const fio_mode m = GetParam();
    const auto p = dir.write("f", "0123456789");
    stdfio1 f;
    open_in(f, m, p, "rb");
    struct step {
        std::int32_t offset;
        int origin;
        std::int32_t position;
        char next;
    };
    // The steps depend on their order, since get_char moves on by one. After '3' the position is
    // 4, and 2 from there is 6. From the end, 10 - 1 gives 9.
    const step steps[] = {{3, 0, 3, '3'}, {2, 1, 6, '6'}, {-1, 2, 9, '9'}, {0, 0, 0, '0'}};
    for (const step &s : steps) {
        ASSERT_EQ(f.seek(s.offset, s.origin), 0);
        EXPECT_EQ(f.tell(), s.position);
        char ch = 0;
        EXPECT_EQ(f.get_char(&ch), 0);
        EXPECT_EQ(ch, s.next);
    }
    EXPECT_EQ(f.rewind(), 0);
    EXPECT_EQ(f.tell(), 0);
    // An origin above 2 and a target before the start of the file fail with the same code and
    // location.
    EXPECT_FIO_FAIL(f.seek(0, 3), f, fio_seek_failed, m.cls * 10000 + 601);
    EXPECT_FIO_FAIL(f.seek(-5, 0), f, fio_seek_failed, m.cls * 10000 + 601);
}

// Three items of 2 bytes count as 3 on a stream and as 6 on a handle. A zero size or number
// returns 0 and adds nothing to the file, as the final comparison shows.
TEST_P(Stdfio1Transfer, WritesCountItemsOrBytes) {
    const fio_mode m = GetParam();
    const auto p = dir / "out";
    {
        stdfio1 f;
        open_in(f, m, p, "wb");
        EXPECT_EQ(f.write("abcdef", 2, 3), 0);
        EXPECT_EQ(f.count, m.handle ? 6 : 3);
        EXPECT_EQ(f.write("zz", 0, 2), 0);
        EXPECT_EQ(f.write("zz", 1, 0), 0);
        EXPECT_EQ(f.put_char('g'), 0);
        // Byte 255 must reach the file as data and not be taken for a failed write.
        EXPECT_EQ(f.put_char(static_cast<char>(255)), 0);
        EXPECT_EQ(f.put_str("hi"), 0);
        EXPECT_EQ(f.put_str(""), 0);
        EXPECT_EQ(f.flush(), 0);
        EXPECT_EQ(f.is_open, 1);
    }
    EXPECT_EQ(read_file(p), std::string("abcdefg\xFFhi"));
}

TEST_P(Stdfio1Transfer, CharactersIncludingByte255) {
    // The explicit length makes the content exactly two bytes, 'a' and 255.
    const auto p = dir.write("f", std::string("a\xFF", 2));
    stdfio1 f;
    open_in(f, GetParam(), p, "rb");
    char ch = 0;
    EXPECT_EQ(f.get_char(&ch), 0);
    EXPECT_EQ(ch, 'a');
    // A null pointer discards the character, but the read still happens. The result 0 shows that
    // byte 255 is not mistaken for the end, which only the next call meets.
    EXPECT_EQ(f.get_char(nullptr), 0);
    EXPECT_EQ(f.get_char(&ch), 1);
    EXPECT_EQ(ch, 0);
}

// Mode 3 is refused on a stream with -1, while a handle returns 0 for it. The refusal leaves
// status and errloc at 0, so a caller learns of it only from the return value.
TEST_P(Stdfio1Transfer, SetbufIsAcceptedOrRefusedWithoutReport) {
    const auto p = dir.write("f", "abc");
    stdfio1 f;
    open_in(f, GetParam(), p, "rb");
    EXPECT_EQ(f.setbuf(nullptr, 0, 1024), 0);
    EXPECT_EQ(f.setbuf(nullptr, 3, 1024), GetParam().handle ? 0 : -1);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.errloc, 0);
}

TEST_P(Stdfio1Transfer, AppendWritesGoToTheEnd) {
    const auto p = dir.write("f", "abc");
    {
        stdfio1 f;
        open_in(f, GetParam(), p, "ab");
        ASSERT_EQ(f.put_str("d"), 0);
        // Append mode ignores the position for writing: after the seek to 0, "e" still lands
        // behind "d".
        ASSERT_EQ(f.seek(0, 0), 0);
        ASSERT_EQ(f.put_str("e"), 0);
    }
    EXPECT_EQ(read_file(p), "abcde");
}

INSTANTIATE_TEST_SUITE_P(Modes, Stdfio1Transfer, ::testing::Values(stream_mode, handle_mode), mode_name);

// These tests take no mode parameter; each sets use_handle before the open or leaves the object in
// stream mode.
class Stdfio1Handle : public heap_guard {
protected:
    temp_dir dir;
};

// 4 times 3 asks for 12 bytes and 10 arrive, hence result 1 with count 10.
TEST_F(Stdfio1Handle, ReadAsksForSizeTimesNumberBytes) {
    const auto p = dir.write("f", "0123456789");
    stdfio1 f;
    f.use_handle = 1;
    ASSERT_EQ(f.open(p.string().c_str(), "r"), 0);
    char buf[12] = {};
    EXPECT_EQ(f.read(buf, 4, 3), 1);
    EXPECT_EQ(f.count, 10);
    std::int32_t left = -1;
    // A handle may be placed beyond the end. eof() is then 1 and remaining() goes negative, 10 -
    // 100 = -90, so its answer must be checked before it serves as a size.
    ASSERT_EQ(f.seek(100, 0), 0);
    EXPECT_EQ(f.eof(), 1);
    ASSERT_EQ(f.remaining(&left), 0);
    EXPECT_EQ(left, -90);
}

TEST_F(Stdfio1Handle, OpenWithModeWCreatesAndTruncates) {
    const auto p = dir.write("f", "old content");
    stdfio1 f;
    f.use_handle = 1;
    ASSERT_EQ(f.open(p.string().c_str(), "w"), 0);
    EXPECT_EQ(f.oflags, 0x8301);
    EXPECT_EQ(f.pmode, 0x0080);
    EXPECT_EQ(f.errloc, 0);
    // In handle mode a plain "w" without b opens the file as binary.
    EXPECT_EQ(f.binary, 1);
    EXPECT_EQ(f.close(), 0);
    EXPECT_EQ(read_file(p), "");
}

TEST_F(Stdfio1Handle, FileCreatedWithoutWritePermissionIsReadOnly) {
    const auto p = dir / "ro";
    {
        stdfio1 f;
        f.use_handle = 1;
        ASSERT_EQ(f.open_flags(p.string().c_str(), 0x8301, 0x0100), 0);
        // The permission given at creation does not bind the handle that created the file, so this
        // write succeeds and the file is read-only afterwards.
        EXPECT_EQ(f.put_str("data"), 0);
    }
    const auto perms = std::filesystem::status(p).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::owner_write, std::filesystem::perms::none);
    EXPECT_NE(perms & std::filesystem::perms::owner_read, std::filesystem::perms::none);
    EXPECT_EQ(read_file(p), "data");
    // Windows does not delete a read-only file, so write permission is given back before the
    // directory is cleaned up.
    std::filesystem::permissions(p, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

// The reopen must bring back everything a caller relies on: the open state, the position after
// three bytes, the flags and the name. The next character is therefore '3'.
TEST_F(Stdfio1Handle, FlushReopensAtTheSamePosition) {
    const auto p = dir.write("f", "0123456789");
    stdfio1 f;
    f.use_handle = 1;
    ASSERT_EQ(f.open(p.string().c_str(), "r+"), 0);
    char buf[4] = {};
    ASSERT_EQ(f.read(buf, 1, 3), 0);
    EXPECT_EQ(f.flush(), 0);
    EXPECT_EQ(f.is_open, 1);
    EXPECT_EQ(f.tell(), 3);
    EXPECT_EQ(f.oflags, 0x8002);
    EXPECT_STREQ(f.name, p.string().c_str());
    char ch = 0;
    EXPECT_EQ(f.get_char(&ch), 0);
    EXPECT_EQ(ch, '3');
}

// A file opened with w keeps what was written before the flush: the reopen does not truncate again.
TEST_F(Stdfio1Handle, FlushNeverTruncatesAgain) {
    const auto p = dir / "w";
    {
        stdfio1 f;
        f.use_handle = 1;
        ASSERT_EQ(f.open(p.string().c_str(), "w"), 0);
        ASSERT_EQ(f.put_str("abc"), 0);
        ASSERT_EQ(f.flush(), 0);
        EXPECT_EQ(f.tell(), 3);
        // Read while f is still open, so the bytes must have reached the file through the flush
        // and not through the close.
        EXPECT_EQ(read_file(p), "abc");
        ASSERT_EQ(f.put_str("def"), 0);
    }
    EXPECT_EQ(read_file(p), "abcdef");
    {
        stdfio1 f;
        f.use_handle = 1;
        // The path exists from the block above, and with this set of flags open_flags refuses an
        // existing file.
        ASSERT_EQ(f.open_flags(p.string().c_str(), 0x8000 | 0x0400 | 0x0100 | 0x0001, 0x0080), -1);
        EXPECT_EQ(f.errloc, 30202);
    }
}

// With via_handle a stream object transfers through the descriptor beneath its stream, and count
// follows the handle's rule of bytes.
TEST_F(Stdfio1Handle, TransfersViaTheStreamsDescriptor) {
    const auto p = dir.write("f", "0123456789abcdef");
    stdfio1 f;
    ASSERT_EQ(f.open(p.string().c_str(), "rb"), 0);
    f.via_handle = 1;
    EXPECT_EQ(f.get_handle(), platform::stream_handle(f.get_stream()));
    char buf[11] = {};
    EXPECT_EQ(f.read(buf, 1, 10), 0);
    EXPECT_EQ(f.count, 10);
    EXPECT_STREQ(buf, "0123456789");
    // The object stays in stream mode; via_handle changes the route and not the mode.
    EXPECT_EQ(f.use_handle, 0);
    EXPECT_GE(f.tell(), 0);
    char *line = nullptr;
    // Reading goes on behind the ten bytes taken before, and the last line comes back with result
    // 0 although it has no line end.
    EXPECT_EQ(f.get_line_alloc(&line), 0);
    EXPECT_STREQ(line, "abcdef");
    platform::heap_free(line);
    EXPECT_EQ(f.close(), 0);
}

// In handle mode there is no stream: via_handle leaves the open handle in use.
TEST_F(Stdfio1Handle, ViaHandleOnAHandleKeepsTheHandle) {
    const auto p = dir.write("f", "xyz");
    stdfio1 f;
    f.use_handle = 1;
    ASSERT_EQ(f.open(p.string().c_str(), "r"), 0);
    const std::int32_t h = f.handle;
    f.via_handle = 1;
    EXPECT_EQ(f.get_handle(), h);
    char buf[4] = {};
    EXPECT_EQ(f.read(buf, 1, 3), 0);
    EXPECT_STREQ(buf, "xyz");
}

}  // namespace
}  // namespace brodix1d::testing
