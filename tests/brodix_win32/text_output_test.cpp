// Text for the user on Windows: a console gets characters (whatever its output code page, which then plays no
// part), a file, a pipe or a device gets the UTF-8 bytes.  wine gives a test program no console whose screen can be
// read back, so the console's two calls are replaced: one says which handle is a console, the other keeps what is
// written to it.
#include "text/text_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace brodix {
namespace {

// Text that neither code page 437 nor 1252 holds all of.
const char *const utf8_text = "caf\xc3\xa9 \xc5\x81\xc3\xb3\x64\xc5\xba \xe8\xa1\xa8 \xe2\x82\xac";
const wchar_t *const wide_text = L"caf\u00e9 \u0141\u00f3d\u017a \u8868 \u20ac";

// A pipe with a stream of this process over its writing end.
struct pipe_stream {
    HANDLE read_end = nullptr, write_end = nullptr;
    std::FILE *stream = nullptr;
    pipe_stream() {
        if (CreatePipe(&read_end, &write_end, nullptr, 1 << 16) == 0) return;
        const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(write_end), _O_WRONLY | _O_BINARY);
        if (fd >= 0) stream = _fdopen(fd, "wb");
    }
    // Closes the stream and returns every byte written to the pipe.
    std::string bytes() {
        std::fclose(stream);
        stream = nullptr;
        std::string all;
        char buf[4096];
        DWORD n = 0;
        while (ReadFile(read_end, buf, sizeof buf, &n, nullptr) != 0 && n > 0) all.append(buf, n);
        return all;
    }
    ~pipe_stream() {
        if (stream != nullptr) std::fclose(stream);
        if (read_end != nullptr) CloseHandle(read_end);
    }
};

// The handle that the replaced calls take for a console, and what was written to it.
HANDLE fake_console = nullptr;
std::wstring console_screen;
bool console_refuses = false;

int fake_mode(void *handle, unsigned long *mode) {
    *mode = 0;
    return handle == fake_console ? 1 : 0;
}

int fake_write(void *handle, const wchar_t *text, unsigned long size, unsigned long *written) {
    if (handle != fake_console || console_refuses) return 0;
    // A console takes part of a long text at a time.
    *written = size > 100 ? 100 : size;
    console_screen.append(text, *written);
    return 1;
}

class TextOutput : public ::testing::Test {
protected:
    void SetUp() override {
        saved_mode_ = console_mode;
        saved_write_ = console_write;
        console_mode = fake_mode;
        console_write = fake_write;
        console_screen.clear();
        console_refuses = false;
    }
    void TearDown() override {
        console_mode = saved_mode_;
        console_write = saved_write_;
        fake_console = nullptr;
    }

private:
    console_mode_call saved_mode_ = nullptr;
    console_write_call saved_write_ = nullptr;
};

TEST_F(TextOutput, AConsoleGetsCharacters) {
    pipe_stream console;
    ASSERT_NE(console.stream, nullptr);
    fake_console = console.write_end;
    EXPECT_EQ(sink_of(console.write_end), text_sink::console);
    std::string long_text;
    std::wstring long_wide;
    for (int i = 0; i < 40; ++i) long_text += utf8_text, long_wide += wide_text;
    print_text(console.stream, "%s: %d\n", utf8_text, 7);
    write_text(console.stream, long_text);
    EXPECT_TRUE(console_screen == std::wstring(wide_text) + L": 7\n" + long_wide) << "other characters reached it";
    EXPECT_EQ(console.bytes(), "") << "bytes reached the console";
}

// Bytes already in the stream's buffer reach the console before the text that follows them.
TEST_F(TextOutput, BufferedBytesComeFirst) {
    pipe_stream console;
    ASSERT_NE(console.stream, nullptr);
    fake_console = console.write_end;
    std::fputs("> ", console.stream);
    write_text(console.stream, utf8_text);
    EXPECT_TRUE(console_screen == wide_text);
    EXPECT_EQ(console.bytes(), "> ");
}

TEST_F(TextOutput, AFileOrAPipeGetsTheUtf8Bytes) {
    pipe_stream pipe;  // no console to the replaced calls
    ASSERT_NE(pipe.stream, nullptr);
    EXPECT_EQ(sink_of(pipe.write_end), text_sink::bytes);
    print_text(pipe.stream, "%s: %d\n", utf8_text, 7);
    EXPECT_EQ(pipe.bytes(), std::string(utf8_text) + ": 7\n");
    EXPECT_TRUE(console_screen.empty());
}

// A console that takes no characters gets the bytes, rather than nothing.
TEST_F(TextOutput, AConsoleThatRefusesCharactersGetsTheBytes) {
    pipe_stream console;
    ASSERT_NE(console.stream, nullptr);
    fake_console = console.write_end;
    console_refuses = true;
    write_text(console.stream, utf8_text);
    EXPECT_EQ(console.bytes(), utf8_text);
}

// With the system's own calls: neither a pipe nor the NUL device (a character device) is a console.
TEST(TextOutputSystem, NeitherAPipeNorNulIsAConsole) {
    pipe_stream pipe;
    ASSERT_NE(pipe.stream, nullptr);
    EXPECT_EQ(sink_of(pipe.write_end), text_sink::bytes);
    const HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(nul, INVALID_HANDLE_VALUE);
    EXPECT_EQ(sink_of(nul), text_sink::bytes);
    CloseHandle(nul);
}

}  // namespace
}  // namespace brodix
