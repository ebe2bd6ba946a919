// Windows: starting a program with chosen standard handles and a wide-character command line, as the Windows
// tests of brodix do (with files, pipes held open or closed, a new console).
#pragma once

#if defined(_WIN32)
#include <windows.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace brodix1d::testing::windows {

// One argument quoted for the command line that the C runtime of the child splits again.
inline std::wstring quote(const std::wstring &arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

// A file opened to be inherited as a standard stream: an existing one to read, or a new one (emptied) to write.
inline HANDLE inheritable_file(const std::filesystem::path &p, bool write) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(p.wstring().c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &sa, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts `program` with `args` and the three standard handles (one handle may stand for two streams), which it
// closes whatever happens; `flags` go to CreateProcessW.  Throws std::runtime_error when the program cannot be started.
inline PROCESS_INFORMATION start_process(const std::filesystem::path &program, const std::vector<std::wstring> &args,
                                         HANDLE in, HANDLE out, HANDLE err, DWORD flags = 0) {
    std::wstring command_line = quote(program.wstring());
    for (const std::wstring &a : args) command_line += L" " + quote(a);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    // Under wine the very first start of a process now and then fails while the wine server is still busy
    // starting; a few more tries tell that apart from a program that cannot start.
    BOOL started = FALSE;
    DWORD why = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0) Sleep(200);
        started = CreateProcessW(program.wstring().c_str(), command_line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                                 nullptr, &si, &pi);
        if (!started) why = GetLastError();
    }
    if (in != nullptr && in != INVALID_HANDLE_VALUE) CloseHandle(in);
    if (out != nullptr && out != INVALID_HANDLE_VALUE && out != in) CloseHandle(out);
    if (err != nullptr && err != INVALID_HANDLE_VALUE && err != in && err != out) CloseHandle(err);
    if (!started) throw std::runtime_error("cannot start " + program.string() + " (error " + std::to_string(why) + ")");
    return pi;
}

// Waits for the process to end, closes its handles and gives its exit code.
inline DWORD wait_for_exit(PROCESS_INFORMATION &pi) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    pi = PROCESS_INFORMATION{};
    return code;
}

}  // namespace brodix1d::testing::windows
#endif
