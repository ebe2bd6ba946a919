// brodix tempname: the name of a file that does not exist yet.
#include <cstdio>

#include "cli_args.h"
#include "commands.h"
#include "errors.h"
#include "host_path.h"
#include "temp_name.h"

namespace brodix {

int run_tempname(const arg_vector &raw, const session_options &options) {
    const cli_args args(raw, {{"full", false}});
    if (args.operands().size() > 1) throw usage_error("tempname takes at most one DIR");
    std::optional<std::string> dir;
    if (!args.operands().empty()) dir = args.operands()[0];
    const bool full = args.has("full");
    session s(options);
    const std::string name = temp_name(s, dir, full);
    std::printf("%s\n", full ? host_path(name).c_str() : name.c_str());
    if (std::fflush(stdout) != 0) throw failure("cannot write standard output");
    return 0;
}

}  // namespace brodix
