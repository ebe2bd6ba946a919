// brodix des: DES over a file through (0, 0x8000), in fixed-size calls (constant memory whatever the file's
// size), written so that a failure leaves a regular target intact and a target of another kind in place.
#include "cli_args.h"
#include "commands.h"
#include "des_lib.h"
#include "des_stream.h"
#include "errors.h"
#include "file_names.h"
#include "files.h"
#include "progress.h"
#include "wipe.h"

namespace brodix {
namespace {

des_block the_key(const cli_args &args) {
    if (const auto file = args.value("key-file")) return read_key_file(*file);
    if (const auto key = key_from_environment()) return *key;
    throw usage_error(std::string("des needs a key: --key-file F or the environment variable ") + des_key_variable);
}

// OUT when it is not given: IN itself when IN is a regular file (in place), else standard output (IN is "-",
// a name of a descriptor such as /dev/stdin, a device, a FIFO: there is nothing to replace).
std::string default_output(const std::string &in_name) {
    if (in_name == "-" || descriptor_named(in_name) || kind_of(in_name) == file_kind::other) return "-";
    return in_name;
}

}  // namespace

int run_des(const arg_vector &raw, const session_options &options) {
    const cli_args args(raw, {{"cbc", false}, {"key-file", true}, {"iv", true}, {"key", true}, {"quiet", false}});
    if (args.has("key"))
        throw usage_error("a key is not taken from the command line: use --key-file F or BRODIX_DES_KEY");
    const auto &ops = args.operands();
    if (ops.empty()) throw usage_error("des needs encrypt or decrypt");
    if (ops[0] != "encrypt" && ops[0] != "decrypt")
        throw usage_error("des needs encrypt or decrypt, not \"" + ops[0] + "\"");
    if (ops.size() < 2) throw usage_error("des needs an input file IN");
    if (ops.size() > 3) throw usage_error("des takes IN and at most one OUT");
    if (args.has("iv") && !args.has("cbc")) throw usage_error("--iv applies to --cbc only");

    des_job job;
    const wipe_on_exit<des_job> wipe_job(job);  // the key, on every way out
    job.decrypt = ops[0] == "decrypt";
    job.cbc = args.has("cbc");
    if (const auto iv = args.value("iv")) job.iv = parse_block(*iv, "--iv");
    job.key = the_key(args);

    const std::string in_name = ops[1];
    const std::string out_name = ops.size() > 2 ? ops[2] : default_output(in_name);

    session s(options);
    input_file in(in_name);
    replacing_output out(out_name);
    // Unbuffered: the chunks are large, and no copy of the plaintext stays behind in a stream's buffer.
    std::setvbuf(in.stream(), nullptr, _IONBF, 0);
    std::setvbuf(out.stream(), nullptr, _IONBF, 0);
    progress_line progress("des " + ops[0], in.size(), !args.has("quiet"));
    des_stream(s, job, in, out, progress);
    progress.finish();
    in.close();
    out.commit();
    return 0;
}

}  // namespace brodix
