// POSIX backend of the module seam.  The loader runs the module's constructors when it maps the shared object;
// the one here is the process attach.  The handle that dlopen gives a host is the object's link map, which
// dladdr1 reports for any address inside the object.
#include "platform/module.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>

#include <cstring>

namespace brodix1d::platform {
namespace {

module_handle own_handle() noexcept {
    Dl_info info{};
    struct link_map *map = nullptr;
    if (dladdr1(reinterpret_cast<void *>(&own_handle), &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) == 0)
        return nullptr;
    return map;
}

// The full name of a link map's file.  The loader keeps the name the object was found by, which is relative when
// the host loaded it by a relative path; it is made absolute against the current directory.
bool full_name(module_handle handle, char (&out)[PATH_MAX]) noexcept {
    const char *name = static_cast<const struct link_map *>(handle)->l_name;
    if (name == nullptr || name[0] == '\0') return false;  // the main program's map has no name
    if (name[0] == '/') {
        const std::size_t len = std::strlen(name);
        if (len >= sizeof out) return false;
        std::memcpy(out, name, len + 1);
        return true;
    }
    return realpath(name, out) != nullptr;
}

// The module's own full name, fixed at load: the directory the host loaded it from by a relative path is the
// current directory at that moment, which the host (or a temporary-name command) may change later.
char g_own_name[PATH_MAX];

// Priority 300 runs after the diagnostic contexts, which are constructed with an earlier explicit priority.
__attribute__((constructor(300))) void on_load() {
    module_handle self = own_handle();
    if (self != nullptr && !full_name(self, g_own_name)) g_own_name[0] = '\0';
    module_entry(self, reason_process_attach, nullptr);
}
__attribute__((destructor(300))) void on_unload() { module_entry(own_handle(), reason_process_detach, nullptr); }

}  // namespace

std::uint32_t module_file_name(module_handle handle, char *buf, std::uint32_t size) noexcept {
    if (handle == nullptr || buf == nullptr || size == 0) return 0;
    char other[PATH_MAX];
    const char *name = g_own_name;
    if (handle != own_handle()) {
        if (!full_name(handle, other)) return 0;
        name = other;
    }
    const std::size_t len = std::strlen(name);
    if (len == 0 || len >= size) return 0;
    std::memcpy(buf, name, len);
    buf[len] = '\0';
    return static_cast<std::uint32_t>(len);
}

}  // namespace brodix1d::platform
