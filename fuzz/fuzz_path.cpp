// The path helpers over any path text: splitting and merging the parts gives the path back; the copying helpers
// never write past the buffer they are given (each buffer is a heap block of exactly its size, so the address
// checks see any overrun).
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fsutil/path_text.h"
#include "fuzz_input.h"
#include "platform/path_parts.h"

namespace brodix1d::fuzzing {
namespace {

// A path built of pieces that paths are made of (drive letters, both separators, dots, Shift-JIS characters whose
// second byte is a backslash) and of raw bytes.
std::string some_path(input &in) {
    static const char *const pieces[] = {"C:",   "c:",     "Z:",     "\\",       "/",     ".",    "..", "name", "x.txt",
                                         ".ext", "\x81\\", "\x95\\", "\x82\xa0", "a.b.c", "\x81", " ",  ":",    "\\\\"};
    std::string p;
    while (!in.empty() && p.size() < 400) {
        const std::uint8_t k = in.byte();
        if (k < 18 * 8) {
            p += pieces[k % 18];
        } else if (k < 250) {
            p += in.text(8);
        } else {
            break;
        }
    }
    return p;
}

}  // namespace

void run(input &in) {
    const std::uint8_t what = in.byte();
    const std::string path = some_path(in);
    const char *pt = path.c_str();

    auto parts = std::make_unique<platform::path_parts>();
    const bool split = platform::split_path(pt, *parts);
    FUZZ_CHECK(split == (path.size() < platform::path_max));
    if (split) {
        char out[platform::path_max];
        FUZZ_CHECK(platform::merge_path(out, sizeof out, parts->drive, parts->dir, parts->name, parts->ext));
        FUZZ_CHECK(path == out);
        // A smaller buffer: the merge fits or fails with an empty result, never overruns.
        const std::size_t small = what % (path.size() + 2);
        auto tight = std::make_unique<char[]>(small + 1);
        const bool fits =
            platform::merge_path(tight.get(), small + 1, parts->drive, parts->dir, parts->name, parts->ext);
        FUZZ_CHECK(fits == (path.size() + 1 <= small + 1));
        FUZZ_CHECK(fits ? path == tight.get() : tight[0] == '\0');
    } else {
        FUZZ_CHECK(parts->drive[0] == 0 && parts->dir[0] == 0 && parts->name[0] == 0 && parts->ext[0] == 0);
    }

    const std::size_t dst_size = 1 + in.choice(80) * 4;
    auto dst = std::make_unique<char[]>(dst_size);
    const char c = static_cast<char>(in.byte());
    const std::int32_t n = copy_strip_last(pt, c, dst.get(), dst_size);
    FUZZ_CHECK(n == static_cast<std::int32_t>(path.size()));
    FUZZ_CHECK(std::strlen(dst.get()) < dst_size);

    const std::string suffix = in.text(20);
    std::memset(dst.get(), 'k', dst_size - 1);
    dst[dst_size - 1] = 0;
    copy_append(pt, c, suffix.c_str(), dst.get(), static_cast<std::int8_t>(in.byte()), dst_size);
    FUZZ_CHECK(std::strlen(dst.get()) < dst_size);

    auto sep = std::make_unique<char[]>(dst_size);
    std::memset(sep.get(), 0, dst_size);
    std::memcpy(sep.get(), pt, path.size() < dst_size ? path.size() : dst_size - 1);
    trailing_sep(sep.get(), static_cast<std::int8_t>(in.byte() & 1 ? 1 : 0), dst_size);
    FUZZ_CHECK(std::strlen(sep.get()) < dst_size);
}

}  // namespace brodix1d::fuzzing
