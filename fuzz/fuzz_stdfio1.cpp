// stdfio1 in both modes, with and without line-end translation, over random file contents: each operation is
// checked against a model of the file (its bytes and the position), and at the end the file holds what the model
// says.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "containers/string1.h"
#include "fileio/stdfio1.h"
#include "fuzz_input.h"
#include "platform/heap.h"

namespace brodix1d::fuzzing {
namespace {

// One file in a folder of this process's own, reused by every input.
// The folder goes when the run ends.
char folder[] = "/tmp/brodix1d-fuzz-XXXXXX";

const std::string &file_path() {
    static const std::string path = [] {
        if (mkdtemp(folder) == nullptr) broken("no temporary folder");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
        return std::string(folder) + "/f";
    }();
    return path;
}

void write_file(const std::string &bytes) {
    std::FILE *f = std::fopen(file_path().c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    if (!bytes.empty()) FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    std::fclose(f);
}

std::string read_file() {
    std::FILE *f = std::fopen(file_path().c_str(), "rb");
    FUZZ_CHECK(f != nullptr);
    std::string s;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) s.append(buffer, n);
    std::fclose(f);
    return s;
}

// The file as the object should see it, and the rules of its translation switches.
struct file_model {
    std::string bytes;
    std::size_t pos = 0;
    bool xlate = false, skip_cr = false, put_cr = false, strip_nl = false, add_nl = false, binary = false;
    char nl_mem = '\n', nl_file = '\n', cr_in = '\r', cr_out = '\r';
    // Untranslated stream-mode line input is the runtime's: the line end is seen only at the end of the text of
    // a chunk, so a line with a zero byte before its end runs on into the next one.
    bool runtime_lines = false;

    bool raw_get(char &c) {
        if (pos >= bytes.size()) return false;
        c = bytes[pos++];
        return true;
    }
    void raw_put(char c) {
        if (pos >= bytes.size()) bytes.resize(pos + 1, '\0');
        bytes[pos++] = c;
    }
    // Character input: under translation, skip_cr drops cr_in bytes of a binary file.  False at the end.
    bool get_char(char &c) {
        for (;;) {
            if (!raw_get(c)) return false;
            if (!(xlate && skip_cr && binary && c == cr_in)) return true;
        }
    }
    void put_char(char c) {
        if (xlate && c == nl_mem) c = nl_file;
        if (xlate && put_cr && binary && c == nl_file) raw_put(cr_out);
        raw_put(c);
    }
    void put_str(const std::string &t) {
        for (char c : t) put_char(c);
        if (xlate && add_nl) put_char(nl_file);
    }
    bool line_end(char c) const { return xlate ? c == nl_mem : c == '\n'; }
    // Line input into len bytes: at most len - 1 characters, up to and with the line end (dropped under
    // translation with strip_nl).  Sets done when the line end was read.
    std::string get_line(std::int32_t len, bool &done) {
        std::string kept;
        done = false;
        for (std::int32_t i = 0; i < len - 1; ++i) {
            char c = 0;
            if (!get_char(c)) break;
            kept += c;
            if (line_end(c)) {
                done = true;
                if (xlate && strip_nl) kept.pop_back();
                break;
            }
        }
        return kept;
    }
    // A whole line: the chunks of line input (into chunk bytes each) up to the line end or the end of the file, each
    // taken as a text (up to a zero byte in it).
    std::string whole_line(std::int32_t chunk) {
        std::string line;
        for (;;) {
            const std::size_t before = pos;
            bool done = false;
            const std::string part = get_line(chunk, done);
            const std::string text = part.substr(0, part.find('\0'));
            if (runtime_lines) done = !text.empty() && text.back() == '\n';
            line += text;
            if (done || pos == before || pos >= bytes.size()) return line;
        }
    }
};

std::string up_to_zero(const std::string &s) { return s.substr(0, s.find('\0')); }

char line_char(input &in) {
    static const char chars[] = {'\n', '\r', 'x', '\0', '\x1a'};
    return chars[in.choice(5)];
}

}  // namespace

void run(input &in) {
    const std::uint8_t setup = in.byte();
    file_model m;
    m.bytes = in.bytes(3000);
    write_file(m.bytes);

    stdfio1 f;
    const bool handle = (setup & 1) != 0;
    f.use_handle = handle ? 1 : 0;
    FUZZ_CHECK(f.open(file_path().c_str(), (setup & 2) != 0 ? "r+b" : "r+") == 0);
    m.binary = f.binary == 1;
    m.xlate = (setup & 4) != 0;
    m.runtime_lines = !handle && !m.xlate;
    f.xlate = m.xlate ? 1 : 0;
    f.skip_cr = (m.skip_cr = (setup & 8) != 0) ? 1 : 0;
    f.put_cr = (m.put_cr = (setup & 16) != 0) ? 1 : 0;
    f.strip_nl = (m.strip_nl = (setup & 32) != 0) ? 1 : 0;
    f.add_nl = (m.add_nl = (setup & 64) != 0) ? 1 : 0;
    if ((setup & 128) != 0) {
        f.nl_mem = m.nl_mem = line_char(in);
        f.nl_file = m.nl_file = line_char(in);
        f.cr_in = m.cr_in = line_char(in);
        f.cr_out = m.cr_out = line_char(in);
    }
    f.bufsize = static_cast<std::int32_t>(in.choice(12));
    const std::int32_t chunk = f.bufsize < 2 ? 2 : f.bufsize;

    // A stream must be positioned between reading and writing; the program does it as a careful caller would.
    int direction = 0;  // 1 reading, 2 writing
    auto turn = [&](int d) {
        if (!handle && direction != 0 && direction != d) FUZZ_CHECK(f.seek(0, 1) == 0);
        direction = d;
    };

    for (int steps = 0; !in.empty() && steps < 200; ++steps) {
        switch (in.choice(16)) {
            case 0: {
                turn(1);
                char c = 'q';
                const int r = f.get_char(&c);
                char e = 0;
                if (m.get_char(e)) {
                    FUZZ_CHECK(r == 0 && c == e);
                } else {
                    FUZZ_CHECK(r == 1 && c == 0);
                }
                break;
            }
            case 1: {
                turn(2);
                const char c = line_char(in);
                FUZZ_CHECK(f.put_char(c) == 0);
                m.put_char(c);
                break;
            }
            case 2: {
                turn(1);
                const std::int32_t len = static_cast<std::int32_t>(in.choice(40));
                char buffer[48];
                std::memset(buffer, 'k', sizeof buffer);
                const int r = f.get_line(buffer, len);
                FUZZ_CHECK(r == 0 || r == 1);
                bool done = false;
                const std::string e = m.get_line(len, done);
                if (len > 0) FUZZ_CHECK(std::string(buffer) == up_to_zero(e));
                FUZZ_CHECK(buffer[len < 47 ? 47 : 47] == 'k');
                break;
            }
            case 3: {
                turn(2);
                const std::string t = in.text(40);
                FUZZ_CHECK(f.put_str(t.c_str()) == 0);
                if (!m.xlate && !handle) {
                    for (char c : t) m.raw_put(c);
                } else {
                    m.put_str(t);
                }
                break;
            }
            case 4: {
                turn(1);
                const std::uint32_t n = 1 + in.choice(64);
                char buffer[64] = {};
                const int r = f.read(buffer, 1, n);
                const std::size_t avail = m.pos < m.bytes.size() ? m.bytes.size() - m.pos : 0;
                const std::size_t got = avail < n ? avail : n;
                FUZZ_CHECK(r == (got < n ? 1 : 0));
                FUZZ_CHECK(std::memcmp(buffer, m.bytes.data() + (got != 0 ? m.pos : 0), got) == 0);
                m.pos += got;
                break;
            }
            case 5: {
                turn(2);
                const std::string t = in.bytes(64);
                if (t.empty()) break;
                FUZZ_CHECK(f.write(t.data(), 1, static_cast<std::uint32_t>(t.size())) == 0);
                for (char c : t) m.raw_put(c);
                break;
            }
            case 6: {
                const int origin = static_cast<int>(in.choice(3));
                const std::int64_t base = origin == 0 ? 0
                                                      : (origin == 1 ? static_cast<std::int64_t>(m.pos)
                                                                     : static_cast<std::int64_t>(m.bytes.size()));
                const std::int32_t offset = static_cast<std::int32_t>(in.choice(64)) - 40;
                const std::int64_t target = base + offset;
                if (target > static_cast<std::int64_t>(m.bytes.size())) break;  // no holes
                const int r = f.seek(offset, origin);
                if (target < 0) {
                    FUZZ_CHECK(r == -1);
                } else {
                    FUZZ_CHECK(r == 0);
                    m.pos = static_cast<std::size_t>(target);
                }
                direction = 0;
                break;
            }
            case 7:
                FUZZ_CHECK(f.tell() == static_cast<std::int32_t>(m.pos));
                break;
            case 8: {
                // The length is the stored file's: a stream's buffered output is flushed first.
                if (!handle && direction == 2) FUZZ_CHECK(f.flush() == 0);
                std::int32_t n = -5;
                FUZZ_CHECK(f.length(&n) == 0 && n == static_cast<std::int32_t>(m.bytes.size()));
                FUZZ_CHECK(f.remaining(&n) == 0 &&
                           n == static_cast<std::int32_t>(m.bytes.size()) - static_cast<std::int32_t>(m.pos));
                FUZZ_CHECK(f.tell() == static_cast<std::int32_t>(m.pos));
                direction = 0;
                break;
            }
            case 9:
                FUZZ_CHECK(f.flush() == 0);
                FUZZ_CHECK(f.is_open == 1);
                FUZZ_CHECK(f.tell() == static_cast<std::int32_t>(m.pos));
                direction = 0;
                break;
            case 10:
            case 11: {
                turn(1);
                char *line = nullptr;
                const std::size_t before = m.pos;
                const int r = f.get_line_alloc(&line);
                const std::string e = m.whole_line(chunk);
                if (r == 0) {
                    FUZZ_CHECK(line != nullptr && std::string(line) == up_to_zero(e));
                } else {
                    FUZZ_CHECK(r == 1 && line == nullptr && up_to_zero(e).empty() && before >= m.bytes.size());
                }
                if (line != nullptr) platform::heap_free(line);
                break;
            }
            case 12: {
                turn(1);
                string1 target("before");
                const int r = f.get_line_str(target);
                const std::string e = m.whole_line(chunk);
                FUZZ_CHECK(r == 0 || r == 1);
                FUZZ_CHECK(std::string(target.text()) == (r == 0 ? up_to_zero(e) : std::string()));
                break;
            }
            case 13: {
                turn(1);
                const int r = f.skip_line();
                FUZZ_CHECK(r == 0 || r == 1);
                m.whole_line(chunk);
                break;
            }
            case 14: {
                const int r = f.eof();
                FUZZ_CHECK(r == 0 || r == 1);
                break;
            }
            default:
                FUZZ_CHECK(f.rewind() == 0);
                m.pos = 0;
                direction = 0;
                break;
        }
        FUZZ_CHECK(f.is_open == 1);
    }
    FUZZ_CHECK(f.close() == 0);
    FUZZ_CHECK(read_file() == m.bytes);
}

}  // namespace brodix1d::fuzzing
