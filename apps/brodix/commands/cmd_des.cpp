// brodix des: DES over a file through (0, 0x8000), in fixed-size calls (constant memory whatever the file's
// size), written so that a failure leaves a regular target intact and a target of another kind in place.
#include <cstdint>
#include <cstdio>
#include <string>

#include "commands/cli_args.h"
#include "commands/commands.h"
#include "commands/des_stream.h"
#include "errors.h"
#include "files/file_names.h"
#include "files/files.h"
#include "files/wipe.h"
#include "session/des_lib.h"
#include "text/progress.h"
#include "text/terminal.h"
#include "text/text_escape.h"
#include "text/text_output.h"

namespace brodix {
namespace {

des_block the_key(const cli_args &args) {
    if (const auto file = args.value("key-file")) return read_key_file(*file);
    if (const auto key = key_from_environment()) return *key;
    throw usage_error(std::string("des needs a key: --key-file F or the environment variable ") + des_key_variable);
}

// Where the output goes: OUT when given; IN itself with --in-place; else standard output, which must not be a
// terminal (ciphertext on a screen helps nobody, and a plaintext there may be seen by others).
std::string output_name(const cli_args &args) {
    const auto &ops = args.operands();
    const std::string &in_name = ops[1];
    if (args.has("in-place")) {
        if (ops.size() > 2) throw usage_error("--in-place takes IN alone, not OUT");
        // A name that leads to nothing is reported when IN is opened, in the system's words, as without it.
        const file_kind kind = kind_of(in_name);
        if (in_name == "-" || ends_in_kernel_link(in_name) ||
            (kind != file_kind::regular && kind != file_kind::missing))
            throw usage_error("--in-place replaces a regular file, and " + in_name + " is not one");
        return in_name;
    }
    if (ops.size() > 2) return ops[2];
    if (stdout_is_terminal())
        throw usage_error(
            "the output would go to the terminal: name OUT, redirect standard output, or give "
            "--in-place to replace IN");
    return "-";
}

partial_block partial_block_rule(const cli_args &args) {
    if (args.has("pad") && args.has("keep-tail")) throw usage_error("choose --pad or --keep-tail, not both");
    if (args.has("pad")) return partial_block::pad;
    if (args.has("keep-tail")) return partial_block::keep_tail;
    return partial_block::refuse;
}

}  // namespace

int run_des(const arg_vector &raw, const session_options &options) {
    const cli_args args(raw, {{"cbc", false},
                              {"key-file", true},
                              {"iv", true},
                              {"key", true},
                              {"quiet", false},
                              {"in-place", false, 'i'},
                              {"pad", false},
                              {"keep-tail", false}});
    if (args.has("key"))
        throw usage_error("a key is not taken from the command line: use --key-file F or BRODIX_DES_KEY");
    const auto &ops = args.operands();
    if (ops.empty()) throw usage_error("des needs encrypt or decrypt");
    if (ops[0] != "encrypt" && ops[0] != "decrypt")
        throw usage_error("des needs encrypt or decrypt, not \"" + ops[0] + "\"");
    if (ops.size() < 2) throw usage_error("des needs an input file IN");
    if (ops.size() > 3) throw usage_error("des takes IN and at most one OUT");
    if (args.has("iv") && !args.has("cbc")) throw usage_error("--iv applies to --cbc only");
    const partial_block rule = partial_block_rule(args);

    // The key and the plaintext go into no core dump, whichever way the process ends.
    exclude_from_core_dumps();
    des_job job;
    const wipe_on_exit<des_job> wipe_job(job);  // the key, on every way out
    job.decrypt = ops[0] == "decrypt";
    job.cbc = args.has("cbc");
    if (const auto iv = args.value("iv")) job.iv = parse_block(*iv, "--iv");
    job.key = the_key(args);

    const std::string in_name = ops[1];
    const std::string out_name = output_name(args);

    session s(options);
    input_file in(in_name);
    // The file replaced in place is a new file under IN's name alone: its other names would keep the old
    // contents (a plaintext the user believes encrypted), so such a file is refused, as compressors refuse it.
    if (args.has("in-place")) {
        if (const auto links = in.links(); links && *links > 1) {
            const std::uint64_t others = *links - 1;
            throw failure("will not replace " + in_name + " in place: it has " + std::to_string(others) +
                          (others == 1 ? " other link" : " other links") + " (names of the same file)");
        }
    }
    // A file's length is known before anything is written: a partial block that is not asked for, or a padded
    // input that cannot be one, is refused before the output is touched.  Other inputs are checked at their end.
    if (const auto size = in.size()) {
        if (*size % des_block_size != 0 && rule == partial_block::refuse)
            throw failure(partial_block_message(in.name(), *size, job.decrypt));
        if (rule == partial_block::pad && job.decrypt && (*size % des_block_size != 0 || *size == 0))
            throw failure(unpadded_input_message(in.name(), *size));
    }
    replacing_output out(out_name);
    // Unbuffered: the chunks are large, and no copy of the plaintext stays behind in a stream's buffer.
    std::setvbuf(in.stream(), nullptr, _IONBF, 0);
    std::setvbuf(out.stream(), nullptr, _IONBF, 0);
    progress_line progress("des " + ops[0], in.size(), !args.has("quiet"));
    const std::size_t kept = des_stream(s, job, in, out, progress, rule);
    progress.finish();
    in.close();
    out.commit();
    if (kept != 0)
        print_text(stderr, "brodix: warning: the last %zu %s of %s %s copied unchanged (--keep-tail)\n", kept,
                   kept == 1 ? "byte" : "bytes", printable(in.name()).c_str(), kept == 1 ? "was" : "were");
    return 0;
}

}  // namespace brodix
