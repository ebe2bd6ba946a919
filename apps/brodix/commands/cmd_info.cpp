// brodix info: the information block (0, 17) and the current diagnostic context in words.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/cli_args.h"
#include "commands/commands.h"
#include "errors.h"
#include "files/files.h"
#include "session/diag_words.h"
#include "text/hex.h"
#include "text/text_output.h"

namespace brodix {
namespace {

// Only 1 counts as on. Another nonzero value is shown with its number: 2 gives "off (value 2)".
std::string switch_words(std::uint8_t value) {
    if (value == 1) return "on";
    return value == 0 ? "off" : "off (value " + std::to_string(value) + ")";
}

// The length is bounded by size because a tag that fills its field has no terminating NUL. A tag
// without a known function is printed bare.
std::string tag_words(const char *field, std::size_t size) {
    const std::string tag(field, strnlen(field, size));
    if (tag.empty()) return "none";
    const std::string function = diag::function_of_tag(tag.c_str());
    return function.empty() ? tag : tag + " (" + function + ")";
}

}  // namespace

// Prints the module's own view of its state. The order matters: the context is reset, then the
// block is requested, and only then is the context read, so the tag and error count printed belong
// to this run.
int run_info(const arg_vector &raw, const session_options &options) {
    const cli_args args(raw, {});
    if (!args.operands().empty()) throw usage_error("info takes no arguments");
    session s(options);
    // The context as every other command starts it, --trace included; the request (0, 17) below then shows
    // its function tag.
    s.reset_context();
    const lib_info &info = s.info();
    print_text(stdout, "module: %s\n", s.module_path().c_str());
    // The reference is not copied, so the address printed is that of the block s.info() returned.
    print_text(stdout, "information block at %p (%u bytes):\n", static_cast<const void *>(&info),
               static_cast<unsigned>(sizeof info));
    print_text(stdout, "  info_words:  ");
    for (const std::int32_t w : info.info_words) print_text(stdout, " %d", static_cast<int>(w));
    print_text(stdout, "\n  ctx_index:    %d (the context made current at load)\n", info.ctx_index);
    print_text(stdout, "  ctx_current:  %p (%u-byte contexts, five back to back)\n",
               static_cast<const void *>(info.ctx_current), static_cast<unsigned>(sizeof(diag_context)));
    print_text(stdout, "  info_text:    %s\n", to_hex(info.info_text, sizeof info.info_text).c_str());

    // Taken after the request above; the fields are read through the reference as each line is
    // printed.
    const diag_context &ctx = s.context();
    print_text(stdout, "current context:\n");
    print_text(stdout, "  error recording (err_enable):  %s\n", switch_words(ctx.err_enable).c_str());
    print_text(stdout, "  function tags (trace_enable):  %s\n", switch_words(ctx.trace_enable).c_str());
    print_text(stdout, "  last function tag:             %s\n", tag_words(ctx.tag, sizeof ctx.tag).c_str());
    print_text(stdout, "  errors recorded (err_count):   %d\n", ctx.err_count);
    for (int i = 0; i < 5; ++i) {
        // Slots not marked with exactly 1 are skipped, and the printed number stays the array
        // index: with only slots 0 and 3 in use, the lines say 0 and 3.
        if (ctx.err_used[i] != 1) continue;
        // One byte longer than the field and zeroed, so the copied tag ends in a NUL even when it
        // fills the field.
        char tag[sizeof ctx.err_tag[i] + 1] = {};
        std::memcpy(tag, ctx.err_tag[i], sizeof ctx.err_tag[i]);
        print_text(stdout, "  slot %d: %s\n", i, diag::describe_error(tag, ctx.err_point[i]).c_str());
    }
    finish_stdout();
    return 0;
}

}  // namespace brodix
