#include "text/terminal.h"

#if defined(_WIN32)
#include <windows.h>

#include <cstdio>
#else
#include <unistd.h>
#endif

namespace brodix {

bool stdout_is_terminal() {
#if defined(_WIN32)
    // _isatty also says yes for NUL and other character devices; only a console has a console mode.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
#else
    return ::isatty(STDOUT_FILENO) != 0;
#endif
}

bool stdout_reader_gone() {
#if defined(_WIN32)
    if (std::ferror(stdout) == 0) return false;
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (GetFileType(out) != FILE_TYPE_PIPE) return false;
    // A write of nothing reaches the pipe without adding to it: it fails once the reading end is closed.
    DWORD written = 0;
    if (WriteFile(out, "", 0, &written, nullptr) != 0) return false;
    const DWORD error = GetLastError();
    return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE;
#else
    return false;
#endif
}

}  // namespace brodix
