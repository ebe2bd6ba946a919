#include "files/system_names.h"

#include "errors.h"
#include "windows_text.h"

#if defined(_WIN32)
#include <windows.h>
// windows.h first.
#include <shellapi.h>
#endif

namespace brodix {

#if defined(_WIN32)
namespace {

// UTF-16 to UTF-8; false for a lone surrogate.
bool to_utf8(const std::wstring &text, std::string &out, DWORD flags) {
    out.clear();
    if (text.empty()) return true;
    const int n =
        WideCharToMultiByte(CP_UTF8, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    out.resize(static_cast<std::size_t>(n));
    return WideCharToMultiByte(CP_UTF8, flags, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                               nullptr) == n;
}

// From a code page to UTF-16; false for bytes that are no text there.
bool from_code_page(UINT code_page, const std::string &text, std::wstring &out) {
    out.clear();
    if (text.empty()) return true;
    const int n =
        MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return false;
    out.resize(static_cast<std::size_t>(n));
    return MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), out.data(),
                               n) == n;
}

}  // namespace

std::vector<std::string> wide_arguments() {
    int argc = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr) throw failure("cannot read the command line: " + windows_reason(GetLastError()));
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        std::string a;
        if (!to_utf8(argv[i], a, WC_ERR_INVALID_CHARS)) {
            LocalFree(argv);
            throw failure("argument " + std::to_string(i) +
                          " holds half of a surrogate pair, which names no file: it cannot be used");
        }
        args.push_back(std::move(a));
    }
    LocalFree(argv);
    return args;
}

std::wstring wide(const std::string &text) {
    std::wstring out;
    if (!from_code_page(CP_UTF8, text, out)) throw failure("the name " + text + " is not UTF-8 text");
    return out;
}

std::string utf8(const std::wstring &text) {
    std::string out;
    to_utf8(text, out, 0);
    return out;
}

std::string windows_reason(unsigned long error) {
    std::string words = brodix1d::loader::windows_words(error);
    return words.empty() ? "Windows error " + std::to_string(error) : words;
}

namespace {

int system_wide_to_narrow(unsigned code_page, unsigned long flags, const wchar_t *wide, int wide_size, char *out,
                          int out_size, const char *default_char, int *used_default) {
    return WideCharToMultiByte(code_page, flags, wide, wide_size, out, out_size, default_char, used_default);
}

}  // namespace

wide_to_narrow_call wide_to_narrow = system_wide_to_narrow;

bool in_code_page(unsigned code_page, const std::wstring &w, std::string &out) {
    out.clear();
    if (w.empty()) return true;
    // UTF-8 holds every character and refuses the best-fit flag and a used-default flag; any other code page
    // must say when it lacks a character rather than put a look-alike or its default character in its place.
    const bool utf8_page = code_page == CP_UTF8;
    const DWORD flags = utf8_page ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL lost = FALSE;
    BOOL *lost_flag = utf8_page ? nullptr : &lost;
    const int n =
        wide_to_narrow(code_page, flags, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, lost_flag);
    if (n <= 0 || lost) return false;
    out.resize(static_cast<std::size_t>(n));
    if (wide_to_narrow(code_page, flags, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, lost_flag) !=
            n ||
        lost)
        return false;
    // The way back must give the same name.
    std::wstring back;
    return from_code_page(code_page, out, back) && back == w;
}

bool in_system_code_page(const std::string &name) {
    std::string out;
    return in_code_page(GetACP(), wide(name), out);
}

namespace {

// The longest name, in bytes without its NUL, that the module takes: its buffers hold 260 bytes.
constexpr std::size_t module_name_max = MAX_PATH - 1;

// The short name (8.3) of an existing file or folder in the code page, when it has one that fits the module;
// else the system's error (0 when the file exists but has no such name).
bool short_form(const std::wstring &w, std::string &out, DWORD &error) {
    error = 0;
    std::wstring short_name(MAX_PATH, L'\0');
    DWORD n = GetShortPathNameW(w.c_str(), short_name.data(), static_cast<DWORD>(short_name.size()));
    if (n >= short_name.size()) {
        short_name.resize(n);
        n = GetShortPathNameW(w.c_str(), short_name.data(), static_cast<DWORD>(short_name.size()));
    }
    if (n == 0) {
        error = GetLastError();
        return false;
    }
    if (n >= short_name.size()) return false;
    short_name.resize(n);
    return in_code_page(GetACP(), short_name, out) && out.size() <= module_name_max;
}

// The full name of `w` as the system makes it; empty when it cannot.
std::wstring full_form(const std::wstring &w) {
    std::wstring full(MAX_PATH, L'\0');
    DWORD n = GetFullPathNameW(w.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n >= full.size()) {
        full.resize(n);
        n = GetFullPathNameW(w.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    if (n == 0 || n >= full.size()) return {};
    full.resize(n);
    return full;
}

}  // namespace

std::string module_name(const std::string &name) {
    const std::wstring w = wide(name);
    std::string out;
    const bool in_page = in_code_page(GetACP(), w, out);
    // The module makes a relative name full in its buffers as well: that form must fit them too.
    const std::wstring full = full_form(w);
    std::string full_out;
    const bool full_fits =
        full.empty() || (in_code_page(GetACP(), full, full_out) && full_out.size() <= module_name_max);
    if (in_page && out.size() <= module_name_max && full_fits) return out;
    // An existing file or folder may have a short name (8.3) that the code page holds and the module's buffers
    // fit: the same file by another of its names.
    DWORD error = 0;
    if (short_form(full.empty() ? w : full, out, error)) return out;
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        throw failure("cannot use " + name + ": " + windows_reason(error));
    if (in_page)
        throw failure("cannot use " + name + ": its full name is longer than the " + std::to_string(module_name_max) +
                      " bytes the module takes, and it has no short name that fits");
    throw failure("cannot use " + name + ": the name has characters outside the system code page (" +
                  std::to_string(GetACP()) + "), in which the module takes names, and no short name");
}

std::string name_from_module(const std::string &name) {
    std::wstring w;
    if (!from_code_page(CP_ACP, name, w)) return name;
    return utf8(w);
}

std::filesystem::path path_of(const std::string &name) { return std::filesystem::path(wide(name)); }
std::string name_of(const std::filesystem::path &path) { return utf8(path.wstring()); }

#else

std::string module_name(const std::string &name) { return name; }
std::string name_from_module(const std::string &name) { return name; }
std::filesystem::path path_of(const std::string &name) { return std::filesystem::path(name); }
std::string name_of(const std::filesystem::path &path) { return path.string(); }

#endif

}  // namespace brodix
