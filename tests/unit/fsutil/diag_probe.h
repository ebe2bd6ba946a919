// Reads and resets the errors of the current diagnostic context, for tests of tagged functions.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "diag/diag.h"

namespace brodix1d::testing {

using error_list = std::vector<std::pair<std::string, int>>;

// Empties the current context and switches error recording and tracing on.
inline void reset_diag() {
    diag_context *c = diag::current_context();
    for (int i = 0; i < 5; ++i) {
        c->err_point[i] = 0;
        c->err_tag[i][0] = '\0';
        c->err_used[i] = 0;
    }
    c->err_count = 0;
    c->tag[0] = '\0';
    c->err_enable = 1;
    c->trace_enable = 1;
}

// The recorded errors as (tag, point), oldest first.
inline error_list recorded_errors() {
    const diag_context *c = diag::current_context();
    error_list out;
    for (int i = 0; i < c->err_count && i < 5; ++i)
        out.emplace_back(c->err_tag[i], static_cast<int>(c->err_point[i]));  // packed: copied, not bound
    return out;
}

inline std::string last_tag() { return diag::current_context()->tag; }

}  // namespace brodix1d::testing
