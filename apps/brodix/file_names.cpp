#include "file_names.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace brodix {
namespace fs = std::filesystem;

namespace {

// The system stops following links after 40; so does brodix.
constexpr int max_links = 40;

// The folder that `p` lies in, with its links followed; empty when it cannot be found.
fs::path folder_of(const fs::path &p) {
    std::error_code ec;
    const fs::path parent = p.parent_path();
    fs::path folder = fs::canonical(parent.empty() ? fs::path(".") : parent, ec);
    return ec ? fs::path() : folder;
}

#if !defined(_WIN32)
bool all_digits(std::string_view s) {
    if (s.empty() || s.size() > 9) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The descriptor that the name `file` in the (canonical) folder `folder` stands for, by the name alone.
std::optional<descriptor_name> descriptor_in(const fs::path &folder, const std::string &file) {
    const std::string dir = folder.generic_string();
    if (dir == "/dev") {
        if (file == "stdin") return descriptor_name{0, true};
        if (file == "stdout") return descriptor_name{1, true};
        if (file == "stderr") return descriptor_name{2, true};
    }
    if (!all_digits(file)) return std::nullopt;
    const int fd = std::atoi(file.c_str());
    if (dir == "/dev/fd") return descriptor_name{fd, true};  // where /dev/fd is a folder of its own
    // /proc/PID/fd or /proc/PID/task/TID/fd (/proc/self and /proc/thread-self are links to these).
    const std::string_view proc = "/proc/";
    if (dir.compare(0, proc.size(), proc) != 0) return std::nullopt;
    std::string_view rest = std::string_view(dir).substr(proc.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos || !all_digits(rest.substr(0, slash))) return std::nullopt;
    const long pid = std::atol(std::string(rest.substr(0, slash)).c_str());
    rest = rest.substr(slash);
    if (rest.compare(0, 6, "/task/") == 0) {
        rest = rest.substr(6);
        const std::size_t next = rest.find('/');
        if (next == std::string_view::npos || !all_digits(rest.substr(0, next))) return std::nullopt;
        rest = rest.substr(next);
    }
    if (rest != "/fd") return std::nullopt;
    return descriptor_name{fd, pid == static_cast<long>(::getpid())};
}
#endif

}  // namespace

std::optional<descriptor_name> descriptor_named(const std::string &path) {
#if defined(_WIN32)
    (void)path;
    return std::nullopt;
#else
    fs::path p = path;
    for (int step = 0; step <= max_links; ++step) {
        const fs::path folder = folder_of(p);
        if (folder.empty()) return std::nullopt;
        if (const auto d = descriptor_in(folder, p.filename().string())) return d;
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return std::nullopt;
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) return std::nullopt;
        p = target.is_absolute() ? target : folder / target;
    }
    return std::nullopt;
#endif
}

std::string link_chain_end(const std::string &path) {
    fs::path p = path;
    for (int step = 0; step <= max_links; ++step) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return p.string();
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) return p.string();
        if (target.is_absolute()) {
            p = target;
        } else {
            const fs::path folder = folder_of(p);
            p = (folder.empty() ? p.parent_path() : folder) / target;
        }
    }
    return path;
}

}  // namespace brodix
