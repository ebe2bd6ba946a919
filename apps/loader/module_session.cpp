/*
 * Loads a shared library at run time, finds its export lib and sends requests through the pointer
 * it got. handle_ and lib_ are set together once both steps have succeeded and cleared together by
 * unload(), so a null in either means that nothing is loaded. A host calls load(), then
 * handshake(), then call() or info(); default_module_path() offers a path in the executable's
 * folder.
 */
#include "module_session.h"

#include "windows_text.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <vector>

namespace brodix1d::loader {

#if defined(_WIN32)
namespace {

// A UTF-8 name in UTF-16; a name that is no UTF-8 is read in the system code page.
std::wstring wide_of(const std::string &name) {
    if (name.empty()) return {};
    UINT code_page = CP_UTF8;
    // The strict flag makes malformed UTF-8 fail with 0, which selects the fallback below; without
    // it bad bytes would be replaced and the fallback never reached.
    int n =
        MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()), nullptr, 0);
    if (n <= 0) {
        code_page = CP_ACP;
        n = MultiByteToWideChar(code_page, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    }
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(code_page, 0, name.data(), static_cast<int>(name.size()), out.data(), n);
    return out;
}

// The system's words for a Win32 error ("The specified module could not be found"), with its number.
std::string windows_reason(DWORD error) {
    const std::string words = windows_words(error);
    return (words.empty() ? std::string("unknown error") : words) + " (error " + std::to_string(error) + ")";
}

}  // namespace
#endif

const char *module_file_name() {
#if defined(_WIN32)
    return "BRODIX1D.dll";
#else
    return "libbrodix1d.so";
#endif
}

std::string default_module_path() {
#if defined(_WIN32)
    // In wide characters, split there and only then made UTF-8: a folder named outside the system code page
    // is found, and no byte of a character is taken for a separator.
    std::vector<wchar_t> buf(32768);
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    // The call returns 0 on failure and the buffer's size on truncation; both leave exe empty, so
    // the folder becomes ".".
    const std::wstring exe(buf.data(), n < buf.size() ? n : 0);
    const std::size_t slash = exe.find_last_of(L"\\/");
    const std::string dir = slash == std::wstring::npos ? std::string(".") : utf8_of(exe.data(), slash);
    return dir + "\\" + module_file_name();
#else
    std::string exe;
    std::vector<char> buf(4096);
    // readlink writes no terminator, so the text's length comes from n. For /opt/app/tool the
    // result is /opt/app/libbrodix1d.so.
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n > 0) exe.assign(buf.data(), static_cast<std::size_t>(n));
    const std::size_t slash = exe.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
    return dir + "/" + module_file_name();
#endif
}

module_session::~module_session() { unload(); }

bool module_session::load(const std::string &path) {
    // The old module goes first, so a failed load leaves the session empty, not on the earlier
    // module.
    unload();
#if defined(_WIN32)
    HMODULE h = LoadLibraryW(wide_of(path).c_str());
    if (h == nullptr) {
        error_ = "cannot load " + path + ": " + windows_reason(GetLastError());
        return false;
    }
    FARPROC f = GetProcAddress(h, "lib");
    if (f == nullptr) {
        // handle_ is not set yet, so unload() could not release this library later.
        FreeLibrary(h);
        error_ = path + " has no export named lib";
        return false;
    }
    handle_ = h;
    lib_ = reinterpret_cast<lib_function>(reinterpret_cast<void *>(f));
#else
    // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL
    // keeps the module's symbols from libraries loaded later.
    void *h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        const char *why = dlerror();
        error_ = "cannot load " + path + ": " + (why != nullptr ? why : "unknown error");
        return false;
    }
    void *f = dlsym(h, "lib");
    if (f == nullptr) {
        dlclose(h);
        error_ = path + " has no export named lib";
        return false;
    }
    handle_ = h;
    lib_ = reinterpret_cast<lib_function>(f);
#endif
    error_.clear();
    return true;
}

void module_session::unload() {
    if (handle_ == nullptr) return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
    // Cleared so that a second unload(), or the destructor after one, does not release the handle
    // twice.
    handle_ = nullptr;
    lib_ = nullptr;
}

bool module_session::handshake() {
    // The module gets the address of a copy, so a write through it leaves handle_ as it was.
    lib_module_handle h = handle_;
    return call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_HANDSHAKE, &h) == 0;
}

std::int32_t module_session::call(std::int32_t group, std::int32_t command, void *arg) {
    if (lib_ == nullptr) return -1;
    lib_request req{group, command, arg};
    return lib_(&req);
}

lib_info *module_session::info() {
    if (lib_ == nullptr) return nullptr;
    // Not sent through call(): the answer comes back in the request's own arg, and call() drops
    // its request on return.
    lib_request req{BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_INFO, nullptr};
    if (lib_(&req) != 0) return nullptr;
    return static_cast<lib_info *>(req.arg);
}

}  // namespace brodix1d::loader
