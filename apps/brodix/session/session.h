// brodix's connection to the module: loads it, opens it with the handshake, and calls `lib` with the current
// diagnostic context reset before every command, so that a failure can be explained by the errors the module
// recorded for that command alone.
#pragma once

#include <cstdint>
#include <string>

#include "brodix1d.h"
#include "module_session.h"

namespace brodix {

struct session_options {
    std::string module_path;  // empty: the default location
    bool trace = false;       // switch the module's function tags on
};

class session {
public:
    // Loads and opens the module; throws failure when it cannot.
    explicit session(const session_options &options);

    const std::string &module_path() const { return path_; }

    // Resets the current context (no errors, recording on, tracing as asked) and calls lib.
    std::int32_t call(std::int32_t group, std::int32_t command, void *arg);

    // (0, 17) without touching the context; throws failure when refused.
    lib_info &info();
    // The context that the module writes into now.
    diag_context &context();

    // "<what>: <recorded errors in words>", or "<what> (the module recorded no error)".
    std::string explain(const std::string &what);
    [[noreturn]] void fail(const std::string &what);

    // Empties the current context's error list, switches error recording on and function tags as asked.
    void reset_context();

private:
    session_options options_;
    std::string path_;
    brodix1d::loader::module_session module_;
};

}  // namespace brodix
