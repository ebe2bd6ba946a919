// brodix tempname: the name of a file that does not exist yet, or, with --create, a new empty file of such a name.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "commands/cli_args.h"
#include "commands/commands.h"
#include "errors.h"
#include "files/files.h"
#include "files/host_path.h"
#include "files/interrupt_cleanup.h"
#include "files/system_names.h"
#include "session/temp_name.h"
#include "text/text_output.h"

namespace brodix {

int run_tempname(const arg_vector &raw, const session_options &options) {
    const cli_args args(raw, {{"full", false}, {"bare", false}, {"create", false}});
    if (args.operands().size() > 1) throw usage_error("tempname takes at most one DIR");
    if (args.has("full") && args.has("bare")) throw usage_error("choose --full or --bare, not both");
    std::optional<std::string> dir;
    if (!args.operands().empty()) dir = args.operands()[0];
    // The full path, as mktemp prints it, so that the name works from any folder; --full is that default.
    const bool full = !args.has("bare");
    session s(options);
    if (!args.has("create")) {
        const std::string name = full ? host_path(temp_name(s, dir, true)) : temp_name(s, dir, false);
        print_text(stdout, "%s\n", name.c_str());
        finish_stdout();
        return 0;
    }
    // Until its name is out, the file is removed again on an interruption or a failed write: a file whose name
    // nobody learns would only be left behind.
    created_temp_file file;
    int slot = -1;
    {
        const interrupts_held held;
        file = create_temp_file(s, dir, full);
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(path_of(file.path), ec);
        slot = remember_scratch(ec ? file.path : name_of(absolute));
    }
    try {
        print_text(stdout, "%s\n", file.shown.c_str());
        finish_stdout();
    } catch (const failure &) {
        const interrupts_held held;
        remove_file(file.path);
        forget_scratch(slot);
        throw;
    }
    forget_scratch(slot);
    return 0;
}

}  // namespace brodix
