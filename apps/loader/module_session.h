// A host's view of the module: load it by path, find `lib`, open it with the handshake, call commands.
#pragma once

#include <cstdint>
#include <string>

#include "brodix1d.h"

namespace brodix1d::loader {

// The module's file name on this system: BRODIX1D.dll or libbrodix1d.so.
const char *module_file_name();

// The module beside the running program.  On Windows names here are UTF-8 (a name that is no UTF-8 is read in
// the system code page), and the system is asked in wide characters.
std::string default_module_path();

class module_session {
public:
    module_session() = default;
    module_session(const module_session &) = delete;
    module_session &operator=(const module_session &) = delete;
    ~module_session();

    // Loads the module and looks up `lib`.  On failure returns false and sets error().
    bool load(const std::string &path);
    // Unloads the module (a later load maps it afresh).
    void unload();
    // (0, 1) with the handle that loading returned.
    bool handshake();

    std::int32_t call(std::int32_t group, std::int32_t command, void *arg);
    // (0, 17): the information block, or null when the module refuses.
    lib_info *info();

    bool loaded() const { return handle_ != nullptr; }
    lib_module_handle handle() const { return handle_; }
    lib_function function() const { return lib_; }
    const std::string &error() const { return error_; }

private:
    lib_module_handle handle_ = nullptr;
    lib_function lib_ = nullptr;
    std::string error_;
};

}  // namespace brodix1d::loader
