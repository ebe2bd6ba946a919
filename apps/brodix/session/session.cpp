#include "session/session.h"

#include <cstring>
#include <vector>

#include "errors.h"
#include "session/diag_words.h"
#include "session/module_location.h"

namespace brodix {
namespace {

// The module to load: the one --module names, else the first default place where a module file is; a failure
// naming every place looked at when there is none (a module that is there but does not load is named by the
// loader's message instead).
std::string module_to_load(const session_options &options) {
    if (!options.module_path.empty()) return module_file_argument(options.module_path);
    if (const auto found = default_module_location()) return *found;
    const std::vector<std::string> places = default_module_places();
    std::string where = places[0];
    for (std::size_t i = 1; i < places.size(); ++i) where += (i + 1 == places.size() ? " nor " : ", ") + places[i];
    throw failure("cannot load the module: it is not at " + where + " (name it with --module PATH)");
}

}  // namespace

session::session(const session_options &options) : options_(options), path_(module_to_load(options)) {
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
        const std::string tag(ctx.tag, strnlen(ctx.tag, sizeof ctx.tag));
        const std::string function = diag::function_of_tag(tag.c_str());
        out += "; last function tag " + tag + (function.empty() ? "" : " (" + function + ")");
    }
    return out;
}

void session::fail(const std::string &what) { throw failure(explain(what)); }

}  // namespace brodix
