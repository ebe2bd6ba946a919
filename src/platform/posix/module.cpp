// POSIX backend of the module seam.  The loader runs the module's constructors when it maps the shared object;
// the one here is the process attach.  The handle that dlopen gives a host is the object's link map, which
// dladdr1 reports for any address inside the object.
#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>

#include <cstring>

#include "host/module_entry.h"
#include "platform/module.h"

namespace brodix1d::platform {
namespace {

module_handle own_handle() noexcept {
    Dl_info info{};
    struct link_map *map = nullptr;
    if (dladdr1(reinterpret_cast<void *>(&own_handle), &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) ==
        0)
        return nullptr;
    return map;
}

// Priority 300 runs after the diagnostic contexts, which are constructed with an earlier explicit priority.
__attribute__((constructor(300))) void on_load() { host::dll_entry(own_handle(), host::reason_process_attach); }
__attribute__((destructor(300))) void on_unload() { host::dll_entry(own_handle(), host::reason_process_detach); }

}  // namespace

std::uint32_t module_file_name(module_handle handle, char *buf, std::uint32_t size) noexcept {
    if (handle == nullptr || buf == nullptr || size == 0) return 0;
    const char *name = static_cast<const struct link_map *>(handle)->l_name;
    if (name == nullptr || name[0] == '\0') return 0;  // the main program's map has no name
    char resolved[PATH_MAX];
    if (realpath(name, resolved) != nullptr) name = resolved;
    std::size_t len = std::strlen(name);
    if (len >= size) len = size - 1;  // cut short, as the Windows call does
    std::memcpy(buf, name, len);
    buf[len] = '\0';
    return static_cast<std::uint32_t>(len);
}

}  // namespace brodix1d::platform
