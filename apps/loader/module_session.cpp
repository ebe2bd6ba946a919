#include "module_session.h"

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

// The system's words for a Win32 error ("The specified module could not be found."), with its number.
std::string windows_reason(DWORD error) {
    char *text = nullptr;
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                   nullptr, error, 0, reinterpret_cast<char *>(&text), 0, nullptr);
    std::string words = n != 0 && text != nullptr ? std::string(text, n) : std::string();
    if (text != nullptr) LocalFree(text);
    while (!words.empty() &&
           (words.back() == ' ' || words.back() == '.' || words.back() == '\r' || words.back() == '\n'))
        words.pop_back();
    if (words.empty()) words = "unknown error";
    return words + " (error " + std::to_string(error) + ")";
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
    std::string exe;
#if defined(_WIN32)
    std::vector<char> buf(32768);
    const DWORD n = GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    exe.assign(buf.data(), n);
    const std::size_t slash = exe.find_last_of("\\/");
#else
    std::vector<char> buf(4096);
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n > 0) exe.assign(buf.data(), static_cast<std::size_t>(n));
    const std::size_t slash = exe.find_last_of('/');
#endif
    const std::string dir = slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
#if defined(_WIN32)
    return dir + "\\" + module_file_name();
#else
    return dir + "/" + module_file_name();
#endif
}

module_session::~module_session() { unload(); }

bool module_session::load(const std::string &path) {
    unload();
#if defined(_WIN32)
    HMODULE h = LoadLibraryA(path.c_str());
    if (h == nullptr) {
        error_ = "cannot load " + path + ": " + windows_reason(GetLastError());
        return false;
    }
    FARPROC f = GetProcAddress(h, "lib");
    if (f == nullptr) {
        FreeLibrary(h);
        error_ = path + " has no export named lib";
        return false;
    }
    handle_ = h;
    lib_ = reinterpret_cast<lib_function>(reinterpret_cast<void *>(f));
#else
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
    handle_ = nullptr;
    lib_ = nullptr;
}

bool module_session::handshake() {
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
    lib_request req{BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_INFO, nullptr};
    if (lib_(&req) != 0) return nullptr;
    return static_cast<lib_info *>(req.arg);
}

}  // namespace brodix1d::loader
