// Text for the user: messages, names and listings on standard output and standard error.  brodix's text is
// UTF-8.  A Windows console shows bytes in its output code page, which is seldom UTF-8; there the text is handed
// over as characters (UTF-16), so that every name reads as it is whatever the code page.  To a file, a pipe or a
// device, and on POSIX systems, the UTF-8 bytes are written as they are.
#pragma once

#include <cstdio>
#include <string_view>

#if defined(__MINGW32__)
#define BRODIX_PRINTF(format_index, first_arg) __attribute__((format(__MINGW_PRINTF_FORMAT, format_index, first_arg)))
#elif defined(__GNUC__)
#define BRODIX_PRINTF(format_index, first_arg) __attribute__((format(printf, format_index, first_arg)))
#else
#define BRODIX_PRINTF(format_index, first_arg)
#endif

namespace brodix {

// Writes the text to a stream of this process (standard output or standard error).  A failure shows as the
// stream's error indicator, as for any write to it.
void write_text(std::FILE *stream, std::string_view text);

// Formats as printf does and writes the result with write_text().
void print_text(std::FILE *stream, const char *format, ...) BRODIX_PRINTF(2, 3);

#if defined(_WIN32)
// How text reaches the system object behind a handle: a console takes characters, anything else bytes.
enum class text_sink { console, bytes };
text_sink sink_of(void *handle);

// The two console calls, the system's own unless a test puts its own in their place: the console mode of a
// handle (non-zero for a console) and a write of UTF-16 characters to a console.
using console_mode_call = int (*)(void *handle, unsigned long *mode);
using console_write_call = int (*)(void *handle, const wchar_t *text, unsigned long size, unsigned long *written);
extern console_mode_call console_mode;
extern console_write_call console_write;
#endif

}  // namespace brodix
