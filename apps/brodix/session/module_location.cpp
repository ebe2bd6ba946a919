#include "session/module_location.h"

#include <filesystem>
#include <system_error>

#include "files/system_names.h"
#include "module_session.h"

#ifndef BRODIX_LIBDIR_FROM_BINDIR
#define BRODIX_LIBDIR_FROM_BINDIR "../lib"
#endif

namespace brodix {

std::vector<std::string> default_module_places() {
    const std::string beside = brodix1d::loader::default_module_path();
#if defined(_WIN32)
    // An installation keeps the module beside brodix.exe, in its bin folder.
    return {beside};
#else
    const std::filesystem::path installed =
        path_of(beside).parent_path() / BRODIX_LIBDIR_FROM_BINDIR / brodix1d::loader::module_file_name();
    return {beside, name_of(installed.lexically_normal())};
#endif
}

std::optional<std::string> default_module_location() {
    for (const std::string &place : default_module_places()) {
        std::error_code ec;
        if (std::filesystem::exists(path_of(place), ec)) return place;
    }
    return std::nullopt;
}

std::string module_file_argument(const std::string &path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path absolute = fs::absolute(path_of(path), ec);
    if (!ec) return name_of(absolute);
        // Without the current folder: a name with a folder part is not searched for.
#if defined(_WIN32)
    return ".\\" + path;
#else
    return "./" + path;
#endif
}

}  // namespace brodix
