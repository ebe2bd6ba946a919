// brodix: a command-line host of the module.  It loads the module at run time and reaches every service
// through `lib`, as any host application does.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "commands/cli_args.h"
#include "commands/commands.h"
#include "errors.h"
#include "files/files.h"
#include "files/interrupt_cleanup.h"
#include "files/system_names.h"
#include "text/terminal.h"
#include "text/text_escape.h"
#include "text/text_output.h"

#ifndef BRODIX_VERSION
#define BRODIX_VERSION "unknown"
#endif

namespace {

using namespace brodix;

void print_overview(std::FILE *out) {
    write_text(out, overview_help);
    for (const command *c = commands; c->name != nullptr; ++c) print_text(out, "  %-9s %s\n", c->name, c->summary);
    write_text(out, "\nRun \"brodix COMMAND --help\" for the arguments of a command.\n");
}

bool is_help(const std::string &a) { return a == "--help" || a == "-h"; }

// The command being run, for the pointer to its help in a usage error; empty before a command is known.
std::string command_name;

const command *find_command(const std::string &name) {
    for (const command *c = commands; c->name != nullptr; ++c)
        if (name == c->name) return c;
    return nullptr;
}

int run(const std::vector<std::string> &argv) {
    const int argc = static_cast<int>(argv.size());
    session_options options;
    int i = 1;
    for (; i < argc && argv[i].size() > 1 && argv[i][0] == '-'; ++i) {
        const std::string a = argv[i];
        if (is_help(a)) {
            print_overview(stdout);
            return 0;
        }
        if (a == "--version") {
            if (i + 1 < argc) throw usage_error("--version takes nothing after it, not \"" + argv[i + 1] + "\"");
            print_text(stdout, "brodix %s\n", BRODIX_VERSION);
            return 0;
        }
        if (a == "--trace") {
            options.trace = true;
        } else if (a == "--module" && i + 1 < argc) {
            options.module_path = argv[++i];
        } else if (a.rfind("--module=", 0) == 0) {
            options.module_path = a.substr(std::strlen("--module="));
        } else if (a == "--module") {
            throw usage_error("option --module needs a value");
        } else {
            throw usage_error("unknown option " + a);
        }
    }
    if (i >= argc) throw usage_error("no command given");
    const std::string name = argv[i];
    if (name == "help") {
        const command *c = i + 1 < argc ? find_command(argv[i + 1]) : nullptr;
        if (c != nullptr)
            write_text(stdout, c->help);
        else
            print_overview(stdout);
        return 0;
    }
    const command *c = find_command(name);
    if (c == nullptr) throw usage_error("unknown command " + name);
    command_name = c->name;
    arg_vector args(argv.begin() + i + 1, argv.end());
    for (const std::string &a : args) {
        if (a == "--") break;
        if (is_help(a)) {
            write_text(stdout, c->help);
            return 0;
        }
    }
    return c->run(args, options);
}

}  // namespace

int main(int argc, char **argv) {
    brodix::binary_std_streams();
    brodix::install_interrupt_cleanup();
    try {
#if defined(_WIN32)
        // The wide-character command line: a name reaches brodix whole, whatever the system code page.
        (void)argc;
        (void)argv;
        const int status = run(brodix::wide_arguments());
#else
        const int status = run(std::vector<std::string>(argv, argv + argc));
#endif
        // Help, results and listings are the work: output that did not arrive is a failure.
        brodix::finish_stdout();
        return status;
    } catch (const brodix::usage_error &e) {
        const std::string help = command_name.empty() ? "brodix --help" : "brodix " + command_name + " --help";
        brodix::print_text(stderr, "brodix: %s (see %s)\n", brodix::printable(e.what()).c_str(), help.c_str());
        return brodix::exit_usage;
    } catch (const brodix::failure &e) {
        // A reader that stopped reading wants no more output, and no message either.
        if (brodix::stdout_reader_gone()) return brodix::exit_failure;
        brodix::print_text(stderr, "brodix: %s\n", brodix::printable(e.what()).c_str());
        return brodix::exit_failure;
    } catch (const std::exception &e) {
        brodix::print_text(stderr, "brodix: %s\n", brodix::printable(e.what()).c_str());
        return brodix::exit_failure;
    }
}
