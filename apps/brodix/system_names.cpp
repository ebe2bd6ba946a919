/*
 * Carries names between the UTF-8 text used inside the program and the forms that the module and
 * the system take. On Windows, UTF-16 is the form in between: module_name goes out to the system
 * code page, name_from_module comes back from it, and path_of and name_of use wide paths.
 * Elsewhere a name keeps its bytes. Text that cannot be converted makes wide, wide_arguments and
 * module_name throw, while utf8 and name_from_module still return something.
 */
#include "system_names.h"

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
    // The call reports 0 for an empty input just as for a failure, so empty text has to succeed
    // before it. The length is passed explicitly, so n counts no NUL and is the exact size of out.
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
    // MB_ERR_INVALID_CHARS makes bad bytes fail here instead of being replaced, which would turn
    // them into another name.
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
            // The throw leaves the function, so the block that CommandLineToArgvW allocated is
            // released first.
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
    // With no flags a lone surrogate becomes U+FFFD instead of an error, so the result can be
    // ignored, but such a text does not lead back to the same name.
    to_utf8(text, out, 0);
    return out;
}

std::string windows_reason(unsigned long error) {
    std::string words = brodix1d::loader::windows_words(error);
    return words.empty() ? "Windows error " + std::to_string(error) : words;
}

namespace {

// `w` in the system code page; false when a character has no form of its own there (the way back must give the
// same name: a best fit or a default character names another file).
bool in_code_page(const std::wstring &w, std::string &out) {
    out.clear();
    if (w.empty()) return true;
    BOOL lost = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                      nullptr, &lost);
    if (n <= 0 || lost) return false;
    out.resize(static_cast<std::size_t>(n));
    if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr,
                            &lost) != n ||
        lost)
        return false;
    std::wstring back;
    return from_code_page(CP_ACP, out, back) && back == w;
}

}  // namespace

std::string module_name(const std::string &name) {
    const std::wstring w = wide(name);
    std::string out;
    if (in_code_page(w, out)) return out;
    // An existing file or folder may have a short name (8.3) that the code page holds: the same file by another
    // of its names.
    std::wstring short_name(MAX_PATH, L'\0');
    // On success n is the length without the NUL; when the buffer is too small it is the size
    // needed with the NUL. With 260 characters of room and n = 300, the buffer grows to 300 and
    // the second call returns 299.
    DWORD n = GetShortPathNameW(w.c_str(), short_name.data(), static_cast<DWORD>(short_name.size()));
    if (n >= short_name.size()) {
        short_name.resize(n);
        n = GetShortPathNameW(w.c_str(), short_name.data(), static_cast<DWORD>(short_name.size()));
    }
    // Read at once, before another call can replace it. It stays 0 when a short name came back, so
    // a short name that the code page cannot hold either ends in the last message.
    const DWORD error = n == 0 ? GetLastError() : 0;
    if (n != 0 && n < short_name.size()) {
        short_name.resize(n);
        if (in_code_page(short_name, out)) return out;
    }
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        throw failure("cannot use " + name + ": " + windows_reason(error));
    throw failure("cannot use " + name + ": the name has characters outside the system code page (" +
                  std::to_string(GetACP()) + "), in which the module takes names, and no short name");
}

std::string name_from_module(const std::string &name) {
    std::wstring w;
    // Bytes that are no text in the code page are returned as they came, not refused.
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
