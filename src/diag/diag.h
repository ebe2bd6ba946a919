// Diagnostic contexts: the module information block, the five contexts, and the two operations that tagged
// library functions call (the function tag on entry, the error record at a failure).
#pragma once

#include <cstdint>

#include "brodix1d.h"

namespace brodix1d::diag {

inline constexpr int context_count = 5;

// The module information block that command (0, 17) hands out.
lib_info &module_info() noexcept;

// The five contexts, back to back.
diag_context *contexts() noexcept;

// The context that ctx_current designates now.
diag_context *current_context() noexcept;

// Writes the tag "<prefix><group:%04d>:<number:%04d>" into the current context while its trace_enable is 1.
void set_func_tag(const char *prefix, std::int32_t group, std::int32_t number) noexcept;

// Records (tag, point) in the next free slot of the current context while its err_enable is 1; the fifth
// recorded error switches recording off.
void record_error(const char *prefix, std::int32_t group, std::int32_t number, std::int32_t point) noexcept;

// Formats the tag text into out (at least 21 bytes).
void format_func_tag(char *out, const char *prefix, std::int32_t group, std::int32_t number) noexcept;

}  // namespace brodix1d::diag
