#include "module_location.h"

#include <filesystem>
#include <system_error>

#include "module_session.h"

#ifndef BRODIX_LIBDIR_FROM_BINDIR
#define BRODIX_LIBDIR_FROM_BINDIR "../lib"
#endif

namespace brodix {

std::string default_module_location() {
    namespace fs = std::filesystem;
    const std::string beside = brodix1d::loader::default_module_path();
    std::error_code ec;
    if (fs::exists(beside, ec)) return beside;
    const fs::path installed =
        fs::path(beside).parent_path() / BRODIX_LIBDIR_FROM_BINDIR / brodix1d::loader::module_file_name();
    if (fs::exists(installed, ec)) return installed.lexically_normal().string();
    return beside;
}

std::string module_file_argument(const std::string &path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (!ec) return absolute.string();
        // Without the current folder: a name with a folder part is not searched for.
#if defined(_WIN32)
    return ".\\" + path;
#else
    return "./" + path;
#endif
}

}  // namespace brodix
