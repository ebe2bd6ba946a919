/*
 * Loads the module in the constructor and passes commands to it. call() clears the module's
 * diagnostic context before each command, so the errors that explain() and fail() read afterwards
 * belong to the latest call; they must therefore run before another call().
 */
#include "session.h"

#include <cstring>

#include "diag_words.h"
#include "errors.h"
#include "module_location.h"

namespace brodix {

session::session(const session_options &options)
    : options_(options),
      path_(options.module_path.empty() ? default_module_location() : module_file_argument(options.module_path)) {
    // A throw here or below leaves no session object, so a constructed session has a loaded module
    // that accepted the handshake.
    if (!module_.load(path_)) throw failure("cannot load the module: " + module_.error());
    if (!module_.handshake()) throw failure("the module " + path_ + " refused the handshake");
}

lib_info &session::info() {
    lib_info *block = module_.info();
    if (block == nullptr) throw failure("the module refused its information block (0, 17)");
    return *block;
}

diag_context &session::context() {
    diag_context *ctx = info().ctx_current;
    if (ctx == nullptr) throw failure("the module's information block names no current context");
    return *ctx;
}

void session::reset_context() {
    diag_context &ctx = context();
    ctx.err_count = 0;
    // This keeps old errors out of later messages: describe_errors() goes by these flags and not
    // by err_count.
    std::memset(ctx.err_used, 0, sizeof ctx.err_used);
    ctx.err_enable = 1;
    ctx.trace_enable = options_.trace ? 1 : 0;
}

std::int32_t session::call(std::int32_t group, std::int32_t command, void *arg) {
    reset_context();
    return module_.call(group, command, arg);
}

std::string session::explain(const std::string &what) {
    const diag_context &ctx = context();
    std::string out = what;
    const std::string errors = diag::describe_errors(ctx);
    out += errors.empty() ? " (the module recorded no error)" : ": " + errors;
    if (options_.trace && ctx.tag[0] != '\0') {
        // The tag may fill its array without a terminator, so the length is bounded by the array.
        const std::string tag(ctx.tag, strnlen(ctx.tag, sizeof ctx.tag));
        const std::string function = diag::function_of_tag(tag.c_str());
        out += "; last function tag " + tag + (function.empty() ? "" : " (" + function + ")");
    }
    return out;
}

void session::fail(const std::string &what) { throw failure(explain(what)); }

}  // namespace brodix
