// brodix tempname: the name of a file that does not exist yet, or, with --create, a new empty file of such a name.
#include <cstdio>

#include "cli_args.h"
#include "commands.h"
#include "errors.h"
#include "files.h"
#include "host_path.h"
#include "temp_name.h"

namespace brodix {

int run_tempname(const arg_vector &raw, const session_options &options) {
    const cli_args args(raw, {{"full", false}, {"create", false}});
    if (args.operands().size() > 1) throw usage_error("tempname takes at most one DIR");
    std::optional<std::string> dir;
    if (!args.operands().empty()) dir = args.operands()[0];
    const bool full = args.has("full");
    session s(options);
    const std::string name = args.has("create")
                                 ? create_temp_file(s, dir, full)
                                 : (full ? host_path(temp_name(s, dir, true)) : temp_name(s, dir, false));
    std::printf("%s\n", name.c_str());
    finish_stdout();
    return 0;
}

}  // namespace brodix
