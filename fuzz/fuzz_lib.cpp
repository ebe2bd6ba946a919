// The records of `lib`, as a host would send them, before and after the handshake: every command with fuzzed
// lengths, modes, directions and paths (host and drive forms, both separators, Shift-JIS bytes, long texts), and
// random (group, command) pairs.  Paths stay inside a folder of this process's own, which is also the working
// directory, so that no input reaches a device or a file elsewhere.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "brodix1d.h"
#include "fuzz_input.h"
#include "host/module_entry.h"

namespace brodix1d::fuzzing {
namespace {

// Only the address counts: run passes it to dll_entry as the module instance, and a handshake must
// present that same address to succeed. The value is not read in this file.
int instance_token = 0;

struct sandbox {
    std::string host;   // the folder as a host path
    std::string drive;  // the same in drive form
};

// The folder goes when the run ends.
char box_dir[] = "/tmp/brodix1d-fuzz-lib-XXXXXX";

// Builds the folder on the first call and hands back the same object afterwards, so its files
// persist from one input to the next. run calls it before any path is built.
const sandbox &box() {
    static const sandbox b = [] {
        // mkdtemp writes the final name into box_dir itself, so everything below, the exit handler
        // included, must use the array after this call.
        if (mkdtemp(box_dir) == nullptr) broken("no temporary folder");
        std::atexit([] {
            // The error_code overloads report failure without throwing, which matters in an exit
            // handler. The process steps out to the root first because the folder may be its
            // working directory.
            std::error_code ec;
            std::filesystem::current_path("/", ec);
            std::filesystem::remove_all(box_dir, ec);
        });
        sandbox s{box_dir, std::string("C:") + box_dir};
        for (char &c : s.drive) c = c == '/' ? '\\' : c;
        // The last name is two double-byte characters, the second of which ends in the byte 0x5C,
        // a backslash. Code that scans bytes for separators would split the name there.
        const std::string files[] = {"/a", "/b.txt", "/d/e", "/\x82\xa0\x81\\"};
        // The subfolder must exist before the loop, or opening "/d/e" for writing fails and that
        // file is skipped.
        mkdir((s.host + "/d").c_str(), 0700);
        for (const std::string &f : files) {
            std::FILE *fp = std::fopen((s.host + f).c_str(), "wb");
            if (fp == nullptr) continue;
            // fputc keeps the low eight bits, so k = 37 writes 259 - 256 = 3. Each file gets 5000
            // bytes.
            for (int k = 0; k < 5000; ++k) std::fputc(k * 7, fp);
            std::fclose(fp);
        }
        // setenv copies the value and changes the whole process, so code that reads TMP later gets
        // this folder too.
        setenv("TMP", box_dir, 1);
        return s;
    }();
    return b;
}

// A path inside the folder: a start (the folder as a host path, in drive form, or relative), then pieces.
std::string some_path(input &in) {
    // The table has 11 entries, and the 11 in the loop below must follow any change to it. The
    // lone 0x81 is a lead byte with no second byte of its own, so it pairs with whatever piece
    // comes next.
    static const char *const pieces[] = {"a", "b.txt", "d",  "e",    "missing",     "\x82\xa0\x81\\",
                                         ".", "C:",    "x.", "\x81", "TMX00000.000"};
    const sandbox &b = box();
    std::string p;
    const char sep = in.byte() & 1 ? '\\' : '/';
    switch (in.choice(4)) {
        case 0:
            p = b.host + sep;
            break;
        case 1:
            p = b.drive + sep;
            break;
        case 2:
            p = std::string(".") + sep;
            break;
        default:
            return "";
    }
    // Each byte picks a kind of piece: 0 to 175 a table entry, 176 to 199 a separator, 200 to 229
    // raw text, 230 to 239 the long run, and 240 up ends the path. For example, 13 gives 13 % 11 =
    // 2, "d". The test for ".." waits until the loop is over because two "." pieces in a row also
    // form it.
    for (int k = 0; k < 40 && !in.empty(); ++k) {
        const std::uint8_t c = in.byte();
        if (c < 11 * 16) {
            p += pieces[c % 11];
        } else if (c < 200) {
            p += in.byte() & 1 ? '\\' : '/';
        } else if (c < 230) {
            p += in.text(12);
        } else if (c < 240) {
            p += std::string(300, 'L');  // longer than any path buffer
        } else {
            break;
        }
    }
    // Nothing may lead out of the folder.
    if (p.find("..") != std::string::npos) return b.host + "/a";
    return p;
}

std::string cwd() {
    char buf[4096];
    return getcwd(buf, sizeof buf) != nullptr ? buf : "";
}

// A fresh block of exactly n bytes filled with a marker, so that the address checks see any access past it.
std::unique_ptr<std::uint8_t[]> block(std::size_t n, std::uint8_t fill) {
    auto b = std::make_unique<std::uint8_t[]>(n);
    std::memset(b.get(), fill, n);
    return b;
}

bool all_are(const std::uint8_t *p, std::size_t n, std::uint8_t v) {
    for (std::size_t k = 0; k < n; ++k) {
        if (p[k] != v) return false;
    }
    return true;
}

// Sends one request and checks what holds for every command, leaving the caller to judge the
// result against the handshake state. The info command is exempt from the unchanged arg check
// because its answer comes back in that field.
std::int32_t call(std::int32_t group, std::int32_t command, void *arg) {
    lib_request req{group, command, arg};
    const std::int32_t r = lib(&req);
    FUZZ_CHECK(r == 0 || r == -1);
    if (!(group == BRODIX1D_LIB_GROUP_MODULE && command == BRODIX1D_LIB_CMD_INFO)) FUZZ_CHECK(req.arg == arg);
    if (group == BRODIX1D_LIB_GROUP_MODULE && command == BRODIX1D_LIB_CMD_INFO && r == 0) {
        const auto *info = static_cast<const lib_info *>(req.arg);
        const std::int32_t words[7] = {1, 5, 1, 3, 1, 4, 0};
        FUZZ_CHECK(std::memcmp(info->info_words, words, sizeof words) == 0);
    }
    return r;
}

void cipher(input &in, bool open) {
    // No length exceeds the 64 bytes of room, so the buffer is large enough for each. The values
    // cover negative, zero, partial-block and whole-block lengths.
    static const std::int32_t lengths[] = {-8, -1, 0, 1, 7, 8, 9, 16, 63, 64, INT32_MIN};
    const std::int32_t length = lengths[in.choice(11)];
    const std::size_t room = 64;
    auto buffer = block(room, 0);
    for (std::size_t k = 0; k < room; ++k) buffer[k] = in.byte();
    std::vector<std::uint8_t> original(buffer.get(), buffer.get() + room);
    auto key = block(8, 0);
    auto iv = block(8, 0);
    for (int k = 0; k < 8; ++k) key[k] = in.byte();
    for (int k = 0; k < 8; ++k) iv[k] = in.byte();
    const std::vector<std::uint8_t> key_before(key.get(), key.get() + 8), iv_before(iv.get(), iv.get() + 8);
    // The remainder keeps the sign, so mode runs from -3 to 3 and direction from -2 to 2, which
    // includes values outside the defined ones. Braced initialisers are evaluated left to right,
    // so mode is drawn from the input first.
    des_args a{buffer.get(), length, key.get(), iv.get(), in.edgy_int32() % 4, in.edgy_int32() % 3};
    const des_args sent = a;
    const std::int32_t r = call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_CIPHER, &a);
    FUZZ_CHECK(std::memcmp(&a, &sent, sizeof a) == 0);
    FUZZ_CHECK(std::memcmp(key.get(), key_before.data(), 8) == 0 && std::memcmp(iv.get(), iv_before.data(), 8) == 0);
    // Only whole blocks inside the length change.
    const std::size_t whole = length > 0 ? static_cast<std::size_t>(length) / 8 * 8 : 0;
    // With length 63, whole is 56 and the last 8 bytes must be untouched; with length 7 or a
    // negative one, the entire buffer must be.
    FUZZ_CHECK(std::memcmp(buffer.get() + whole, original.data() + whole, room - whole) == 0);
    if (!open) FUZZ_CHECK(r == -1 && std::memcmp(buffer.get(), original.data(), room) == 0);
    // Encrypting and decrypting gives the bytes back.
    if (open && r == 0 && (sent.mode == BRODIX1D_DES_MODE_ECB || sent.mode == BRODIX1D_DES_MODE_CBC) &&
        sent.direction == 0) {
        // Only the direction changes. Key and iv were just checked to be intact, so the second
        // call starts from the same values as the first.
        a.direction = BRODIX1D_DES_DECRYPT;
        FUZZ_CHECK(call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_CIPHER, &a) == 0);
        FUZZ_CHECK(std::memcmp(buffer.get(), original.data(), room) == 0);
    }
}

void file_crc(input &in, bool open) {
    const std::string path = some_path(in);
    // The result takes the middle four bytes; the four on either side are guards that reveal a
    // write before or after it.
    auto result = block(12, 0xEE);
    // The extra byte is drawn only for an empty path, and an odd one turns it into a null pointer.
    file_crc_args a{path.empty() && (in.byte() & 1) ? nullptr : path.c_str(), static_cast<std::int8_t>(in.byte()),
                    reinterpret_cast<std::int32_t *>(result.get() + 4)};
    const std::int32_t r = call(BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_FILE_CRC, &a);
    FUZZ_CHECK(all_are(result.get(), 4, 0xEE) && all_are(result.get() + 8, 4, 0xEE));
    // Once open, either result is accepted, since the path may name a missing file.
    if (!open) FUZZ_CHECK(r == -1 && all_are(result.get() + 4, 4, 0xEE));
}

void tempname(input &in, bool open, bool from_env) {
    const std::string dir = some_path(in);
    auto out = block(BRODIX1D_LIB_PATH_MAX, 0xEE);
    const std::int8_t full = static_cast<std::int8_t>(in.byte() % 3);
    // Relative paths in later steps depend on the working directory, so the call must leave it as
    // it was.
    const std::string before = cwd();
    std::int32_t r;
    if (from_env) {
        tempname_env_args a{reinterpret_cast<char *>(out.get()), full};
        r = call(BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_TEMPNAME_ENV, &a);
    } else {
        tempname_args a{dir.c_str(), reinterpret_cast<char *>(out.get()), full};
        r = call(BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_TEMPNAME, &a);
    }
    FUZZ_CHECK(cwd() == before);
    if (!open) {
        FUZZ_CHECK(r == -1 && all_are(out.get(), BRODIX1D_LIB_PATH_MAX, 0xEE));
        return;
    }
    if (r == 0) {
        // The terminator must be found inside the block before strlen may run over it.
        const void *end = std::memchr(out.get(), 0, BRODIX1D_LIB_PATH_MAX);
        FUZZ_CHECK(end != nullptr);
        // full is 0, 1 or 2 here, and 2 is held to the same nine-character name as 0.
        if (full != 1) FUZZ_CHECK(std::strlen(reinterpret_cast<const char *>(out.get())) == 9);
    }
}

}  // namespace

void run(input &in) {
    // Taken once, before the first chdir; each completed run returns here.
    static const std::string home = cwd();
    if (chdir(box().host.c_str()) != 0) broken("cannot enter the temporary folder");
    host::dll_entry(&instance_token, host::reason_process_attach);  // loaded afresh: closed
    bool open = false;
    // open mirrors the state the library should be in, and each step checks its answer against it.
    // Choices 6 and 7 both land in the default case.
    for (int steps = 0; !in.empty() && steps < 16; ++steps) {
        switch (in.choice(8)) {
            case 0: {
                // The handshake, with the right handle or another.
                lib_module_handle h =
                    (in.byte() & 3) != 0 ? static_cast<void *>(&instance_token) : static_cast<void *>(&steps);
                const std::int32_t r = call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_HANDSHAKE, &h);
                FUZZ_CHECK((r == 0) == (h == static_cast<void *>(&instance_token)));
                // A later handshake with the wrong handle must fail but does not clear open, so
                // the library is expected to stay usable after it.
                if (r == 0) open = true;
                break;
            }
            case 1:
                cipher(in, open);
                break;
            case 2:
                file_crc(in, open);
                break;
            case 3:
                tempname(in, open, false);
                break;
            case 4:
                tempname(in, open, true);
                break;
            case 5: {
                // Built by hand because call returns only the result, and this check needs the arg
                // field as well.
                lib_request req{BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_INFO, nullptr};
                const std::int32_t r = lib(&req);
                FUZZ_CHECK(open ? r == 0 && req.arg != nullptr : r == -1 && req.arg == nullptr);
                break;
            }
            default: {
                // Any (group, command) pair with a record of marker bytes: an unknown pair is refused and nothing
                // of the record is touched.
                static const std::int32_t groups[] = {0, 4, 1, -1, INT32_MIN, 0x10000};
                static const std::int32_t commands[] = {0, 1, 3, 16, 18, 124, 126, 129, 0x7FFF, 0x8001, -1};
                const std::int32_t group = in.byte() < 200 ? groups[in.choice(6)] : in.number<std::int32_t>();
                std::int32_t command = in.byte() < 200 ? commands[in.choice(11)] : in.number<std::int32_t>();
                const bool known = (group == BRODIX1D_LIB_GROUP_MODULE &&
                                    (command == BRODIX1D_LIB_CMD_HANDSHAKE || command == BRODIX1D_LIB_CMD_MODULE_PATH ||
                                     command == BRODIX1D_LIB_CMD_INFO || command == BRODIX1D_LIB_CMD_CIPHER)) ||
                                   (group == BRODIX1D_LIB_GROUP_SERVICE &&
                                    (command == BRODIX1D_LIB_CMD_FILE_CRC || command == BRODIX1D_LIB_CMD_TEMPNAME ||
                                     command == BRODIX1D_LIB_CMD_TEMPNAME_ENV));
                // A known command would take the marker bytes for its own record and follow 0xA5
                // bytes as pointers, so those pairs are left to the other cases.
                if (known) break;
                auto record = block(BRODIX1D_LIB_PATH_MAX, 0xA5);
                FUZZ_CHECK(call(group, command, record.get()) == -1);
                FUZZ_CHECK(all_are(record.get(), BRODIX1D_LIB_PATH_MAX, 0xA5));
                break;
            }
        }
    }
    if (chdir(home.c_str()) != 0) broken("cannot return to the working directory");
}

}  // namespace brodix1d::fuzzing
