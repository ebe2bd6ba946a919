/*
 * Rewrites a drive-form path by looking its letter up in the environment's table on each call and
 * joining the folder found to the rest; an empty lookup result means no mapping.
 */
#include "files/host_path.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace brodix {

std::string drive_root(char letter, const char *table) {
    const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    std::string root = wanted == 'C' ? "/" : "";
    // Later entries win, as they replace earlier ones in the module's table.
    std::string_view rest = table != nullptr ? table : "";
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        const std::string_view entry = rest.substr(0, end);
        // Without the npos case, end + 1 would wrap to 0 and the last entry would repeat forever.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (entry.size() < 2 || entry[1] != '=') continue;
        if (std::toupper(static_cast<unsigned char>(entry[0])) != wanted) continue;
        const std::string_view folder = entry.substr(2);
        // A relative folder leaves the earlier value: "D=/a;D=b" gives "/a", while "D=/a;D=" gives
        // an empty root.
        if (folder.empty() || folder[0] == '/') root = folder;
    }
    return root;
}

std::string host_path(const std::string &module_path) {
#if defined(_WIN32)
    return module_path;
#else
    const bool drive_form =
        module_path.size() >= 2 && std::isalpha(static_cast<unsigned char>(module_path[0])) && module_path[1] == ':';
    if (!drive_form) return module_path;
    std::string root = drive_root(module_path[0], std::getenv(drives_variable));
    if (root.empty()) return module_path;
    std::string rest = module_path.substr(2);
    for (char &c : rest)
        if (c == '\\') c = '/';
    while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (rest.empty()) return root;
    // Only the root "/" still ends in a slash here; adding another would give "//tmp".
    return root == "/" ? "/" + rest : root + "/" + rest;
#endif
}

}  // namespace brodix
