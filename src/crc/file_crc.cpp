#include "crc/file_crc.h"

#include <atomic>

#include "crc/crc_engine.h"
#include "crc/crc_params.h"
#include "crc/crc_shift.h"
#include "diag/diag.h"
#include "fsutil/is_odd.h"
#include "platform/heap.h"
#include "platform/sequential_file.h"
#include "platform/worker_thread.h"

namespace brodix1d {
namespace {

constexpr std::int32_t tag_group = 4;
constexpr std::int32_t tag_number = 125;
constexpr std::int32_t point_open = 1;
constexpr std::int32_t point_compute = 2;

// Odd modes are CRC-32, even ones CRC-16; the type is mode / 2 with types 1 and 3 exchanged, so that modes 2
// and 3 give the reflected inverted variant and modes 6 and 7 the most-significant-first inverted one.
std::int32_t type_of_mode(std::int32_t mode) noexcept {
    const std::int32_t t = mode / 2;
    if (t == crc_msb_inv) return crc_lsb_inv;
    if (t == crc_lsb_inv) return crc_msb_inv;
    return t;
}

// The file handle and the read buffers of one computation, released on every way out.  The second buffer
// serves the second half of a file read in two halves at once.
struct file_source {
    std::int64_t handle = -1;
    unsigned char *buffer = nullptr;
    unsigned char *second = nullptr;
    ~file_source() {
        platform::heap_free(buffer);
        platform::heap_free(second);
        platform::sequential_close(handle);
    }
};

constexpr std::uint64_t default_split = std::uint64_t{16} << 20;
std::atomic<std::uint64_t> split_from{0};  // 0: the default, and only with two processors or more

template <typename Reg>
Reg update(const unsigned char *p, std::size_t n, Reg r, bool msb_first) noexcept {
    if constexpr (sizeof(Reg) == 2)
        return crc_engine::update16(p, n, r, msb_first);
    else
        return crc_engine::update32(p, n, r, msb_first);
}

std::uint16_t shift(std::uint16_t r, std::uint64_t zeros, bool msb_first) noexcept {
    return crc_shift::after_zeros16(r, zeros, msb_first);
}
std::uint32_t shift(std::uint32_t r, std::uint64_t zeros, bool msb_first) noexcept {
    return crc_shift::after_zeros32(r, zeros, msb_first);
}

// Feeds n bytes read at file position `at` into the register.  The inverted types complement the first two
// bytes of the file, which may arrive in two reads.
template <typename Reg>
Reg feed(unsigned char *p, std::uint64_t at, std::size_t n, Reg r, bool msb_first, bool inverted) noexcept {
    if (inverted)
        for (std::uint64_t pos = at; pos < crc_inverted_bytes && pos - at < n; ++pos) p[pos - at] ^= 0xFFu;
    return update(p, n, r, msb_first);
}

// One part of a regular file, read at its own offsets: from `start` up to `end`, or to the end of the file when
// `to_end`.  The plain register of what was read starts from 0.
template <typename Reg>
struct part {
    std::int64_t handle;
    unsigned char *buffer;
    std::uint64_t start, end;
    bool to_end, msb_first, inverted;
    Reg r = 0;
    std::uint64_t count = 0;  // bytes read
    bool failed = false;

    void read() noexcept {
        std::uint64_t pos = start;
        while (to_end || pos < end) {
            std::size_t ask = platform::sequential_block;
            if (!to_end && end - pos < ask) ask = static_cast<std::size_t>(end - pos);
            const std::int64_t got = platform::sequential_read_at(handle, buffer, ask, pos);
            if (got < 0) {
                failed = true;
                return;
            }
            if (got == 0) break;
            const auto n = static_cast<std::size_t>(got);
            r = feed(buffer, pos, n, r, msb_first, inverted);
            pos += n;
        }
        count = pos - start;
    }
    static void run(void *self) noexcept { static_cast<part *>(self)->read(); }
};

// A regular file long enough is read in two halves at once, the second on a worker thread, and the two
// registers are put together by polynomial arithmetic: copying the data out of the system's cache is what bounds
// a CRC this fast, and two processors copy twice as much where the system runs the two reads at once (by default
// only there; the tests force the split everywhere).  The first half ends where it was to end, or where
// the file now ends (it shrank: the CRC is of that prefix); the second reads on to the end, wherever that is
// now.  False when the split does not apply (the caller reads the whole file in order); `ok` false on a read
// failure.
template <typename Reg>
bool split_crc(file_source &src, bool msb_first, bool inverted, Reg &r, std::uint64_t &total, bool &ok) noexcept {
    const std::uint64_t forced = split_from.load(std::memory_order_relaxed);
    const std::int64_t length = platform::sequential_length(src.handle);
    if (length < 0) return false;
    const std::uint64_t len = static_cast<std::uint64_t>(length);
    if (forced == 0 ? len < default_split || !platform::sequential_parallel_reads || platform::processor_count() < 2
                    : len < forced || len < 2)
        return false;
    src.second = static_cast<unsigned char *>(platform::heap_alloc(platform::sequential_block));
    if (src.second == nullptr) return false;
    // The middle, at a block boundary when the file has a few blocks.
    std::uint64_t middle = len / 2;
    if (middle >= platform::sequential_block) middle -= middle % platform::sequential_block;
    part<Reg> first{src.handle, src.buffer, 0, middle, false, msb_first, inverted};
    part<Reg> second{src.handle, src.second, middle, 0, true, msb_first, inverted};
    platform::worker_thread worker;
    const bool beside = platform::worker_start(worker, &part<Reg>::run, &second);
    first.read();
    if (beside)
        platform::worker_join(worker);
    else if (!first.failed)
        second.read();
    ok = !first.failed && !second.failed;
    if (first.count < middle) {
        r = first.r;
        total = first.count;
    } else {
        r = static_cast<Reg>(shift(first.r, second.count, msb_first) ^ second.r);
        total = middle + second.count;
    }
    return true;
}

// The CRC of everything the file delivers until its end, whatever length it reports (files in /proc report
// none, FIFOs and pipes have none, a file may shrink or grow while it is read); counts are 64-bit, so files of
// any size are covered.  The inverted types complement the first two bytes of the file (in the buffer) and the
// final register; an empty file gives 0 in every mode.  False on a read failure.
template <typename Reg>
bool crc_of_file(file_source &src, std::int32_t crc_kind, Reg &out) noexcept {
    const bool inverted = crc_kind == crc_msb_inv || crc_kind == crc_lsb_inv;
    const bool msb_first = crc_kind == crc_msb || crc_kind == crc_msb_inv;
    std::uint64_t total = 0;
    Reg r = 0;
    bool ok = true;
    if (!split_crc(src, msb_first, inverted, r, total, ok)) {
        for (;;) {
            const std::int64_t got = platform::sequential_read(src.handle, src.buffer, platform::sequential_block);
            if (got < 0) return false;
            if (got == 0) break;
            const auto n = static_cast<std::size_t>(got);
            r = feed(src.buffer, total, n, r, msb_first, inverted);
            total += n;
        }
    }
    if (!ok) return false;
    out = total != 0 && inverted ? static_cast<Reg>(~r) : r;
    return true;
}

}  // namespace

void file_crc_split_from(std::uint64_t bytes) noexcept { split_from.store(bytes, std::memory_order_relaxed); }

// The command owns its file alone, so it reads it in large blocks straight into its buffer and runs the
// standard variants through the CRC engine (the same values as the calculator classes give).
std::int32_t file_crc(const char *path, std::int8_t mode, std::int32_t *result) noexcept {
    diag::set_func_tag("A", tag_group, tag_number);
    std::int32_t m = mode;
    if (m < 0 || m > 7) m = 0;
    file_source src;
    src.handle = platform::sequential_open(path);
    if (src.handle < 0) {
        diag::record_error("A", tag_group, tag_number, point_open);
        return -1;
    }
    const std::int32_t type = type_of_mode(m);
    src.buffer = static_cast<unsigned char *>(platform::heap_alloc(platform::sequential_block));
    bool ok = src.buffer != nullptr;
    if (is_odd(m) == 1) {
        std::uint32_t crc = 0;
        if (ok) ok = crc_of_file<std::uint32_t>(src, type, crc);
        *result = static_cast<std::int32_t>(crc);
    } else {
        std::uint16_t crc = 0;
        if (ok) ok = crc_of_file<std::uint16_t>(src, type, crc);
        *result = static_cast<std::int32_t>(crc);
    }
    if (!ok) {
        diag::record_error("A", tag_group, tag_number, point_compute);
        return -1;
    }
    return 0;
}

}  // namespace brodix1d
