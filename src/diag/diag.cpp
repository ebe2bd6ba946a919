#include "diag/diag.h"

#include <cstdio>
#include <cstring>

namespace brodix1d::diag {
namespace {

constexpr std::size_t tag_size = sizeof(diag_context::tag);

// Static construction of one context.  The tag keeps what it has (zero at load).
struct context_array {
    diag_context ctx[context_count];

    context_array() noexcept {
        for (diag_context &c : ctx) {
            for (int i = 0; i < 5; ++i) {
                c.err_point[i] = 0;
                c.err_tag[i][0] = '\0';
                c.err_used[i] = 0;
            }
            c.err_count = 0;
            std::memset(&c.unused_152[0], 0, 4);
            c.unused_152[156 - 152] = 0;
            c.unused_152[177 - 152] = 0;
            c.unused_152[178 - 152] = 0;
            std::memset(&c.unused_232[0], 0, sizeof c.unused_232);
            c.err_enable = 0;
            c.trace_enable = 0;
        }
    }
};

// Stored bytes of the information block; the module never reads them.  Each byte is kept XORed with 0x5A.
constexpr std::uint8_t scramble = 0x5A;
constexpr char plain_info_text[24] = "brodix1d utility module";

struct info_block {
    lib_info info;

    explicit info_block(context_array &contexts) noexcept : info{} {
        static constexpr std::int32_t words[7] = {1, 5, 1, 3, 1, 4, 0};
        std::memcpy(info.info_words, words, sizeof words);
        info.ctx_index = 0;
        for (std::size_t i = 0; i < sizeof info.info_text; ++i)
            info.info_text[i] = static_cast<std::uint8_t>(plain_info_text[i] ^ scramble);
        info.ctx_current = &contexts.ctx[info.ctx_index];
    }
};

// Constructed before the process attach of the entry point (which runs at a later priority on POSIX and after
// all static construction on Windows).
#if defined(__GNUC__) && !defined(_WIN32)
#define BRODIX1D_EARLY __attribute__((init_priority(200)))
#else
#define BRODIX1D_EARLY
#endif
context_array g_contexts BRODIX1D_EARLY;
info_block g_info BRODIX1D_EARLY(g_contexts);

}  // namespace

lib_info &module_info() noexcept { return g_info.info; }

diag_context *contexts() noexcept { return g_contexts.ctx; }

diag_context *current_context() noexcept { return g_info.info.ctx_current; }

void format_func_tag(char *out, const char *prefix, std::int32_t group, std::int32_t number) noexcept {
    std::snprintf(out, tag_size, "%s%04d:%04d", prefix, static_cast<int>(group), static_cast<int>(number));
}

void set_func_tag(const char *prefix, std::int32_t group, std::int32_t number) noexcept {
    diag_context *c = current_context();
    if (c->trace_enable != 1) return;
    format_func_tag(c->tag, prefix, group, number);
}

void record_error(const char *prefix, std::int32_t group, std::int32_t number, std::int32_t point) noexcept {
    diag_context *c = current_context();
    if (c->err_enable != 1) return;
    const int i = c->err_count;
    // A host that switched recording back on without putting the count back into 0..4 gets nothing recorded:
    // a count past the slots means the list is full, so recording goes off as after a fifth error.
    if (i < 0) return;
    if (i >= 5) {
        c->err_enable = 0;
        return;
    }
    format_func_tag(c->err_tag[i], prefix, group, number);
    c->err_point[i] = point;
    c->err_used[i] = 1;
    c->err_count = static_cast<std::int8_t>(i + 1);
    if (c->err_count > 4) c->err_enable = 0;
}

}  // namespace brodix1d::diag
