// brodix path: the module's own file name through (0, 2).
#include <cstdio>
#include <cstring>

#include "commands/cli_args.h"
#include "commands/commands.h"
#include "errors.h"
#include "files/files.h"
#include "session/module_file.h"
#include "text/text_output.h"

namespace brodix {

// Arguments are refused before the session is constructed, so a wrong command line needs no
// module. The name is printed as module_file returns it, without the host_path conversion that
// selftest applies.
int run_path(const arg_vector &raw, const session_options &options) {
    const cli_args args(raw, {});
    if (!args.operands().empty()) throw usage_error("path takes no arguments");
    session s(options);
    print_text(stdout, "%s\n", module_file(s).c_str());
    finish_stdout();
    return 0;
}

}  // namespace brodix
