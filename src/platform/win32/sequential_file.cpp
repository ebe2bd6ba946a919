// Win32 backend of the sequential reads: CreateFileA with the sequential-scan hint and ReadFile.  The name is
// taken in the ANSI code page, as the runtime's stream open takes it; a folder cannot be opened.
#include "platform/sequential_file.h"

#include <windows.h>

namespace brodix1d::platform {

std::int64_t sequential_open(const char *name) noexcept {
    if (name == nullptr) return -1;
    const HANDLE h = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(h));
}

std::int64_t sequential_read(std::int64_t h, void *buffer, std::size_t size) noexcept {
    const DWORD ask = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD got = 0;
    if (ReadFile(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(h)), buffer, ask, &got, nullptr) == 0) {
        // The writing end of a pipe closed: the end of what it delivers.
        if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
        return -1;
    }
    return static_cast<std::int64_t>(got);
}

std::int64_t sequential_length(std::int64_t h) noexcept {
    const HANDLE file = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(h));
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK || GetFileSizeEx(file, &size) == 0) return -1;
    return static_cast<std::int64_t>(size.QuadPart);
}

// A positioned ReadFile on a handle opened for synchronous reads: the system runs two at once one after the
// other, which keeps the result right.
std::int64_t sequential_read_at(std::int64_t h, void *buffer, std::size_t size, std::uint64_t offset) noexcept {
    const DWORD ask = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (ReadFile(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(h)), buffer, ask, &got, &at) == 0)
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return static_cast<std::int64_t>(got);
}

void sequential_close(std::int64_t h) noexcept {
    if (h >= 0) CloseHandle(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(h)));
}

}  // namespace brodix1d::platform
