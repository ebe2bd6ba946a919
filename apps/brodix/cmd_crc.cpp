// brodix crc: the checksum of whole files through (4, 125).
#include <cstdio>
#include <memory>
#include <optional>

#include "cli_args.h"
#include "commands.h"
#include "crc_modes.h"
#include "errors.h"
#include "files.h"
#include "hex.h"

namespace brodix {
namespace {

// Exactly one character is accepted, so "", "07" and "+3" are refused along with "8". Subtracting
// '0' turns the digit into its number: "5" gives 5.
int parse_mode(const std::string &text) {
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '7') return text[0] - '0';
    throw usage_error("--mode must be a number from 0 to 7, not \"" + text + "\"");
}

// Gets the checksum through an out-pointer: the request carries the address of the local result,
// which is used only when the call returns 0. The name in shown serves the error message alone, so
// standard input is reported as "-" and not by its scratch file.
std::uint32_t file_checksum(session &s, const std::string &path, const std::string &shown, const crc_mode &m) {
    std::int32_t result = 0;
    file_crc_args args{};
    args.path = path.c_str();
    args.mode = static_cast<std::int8_t>(m.mode);
    args.result = &result;
    if (s.call(LIB_GROUP_SERVICE, LIB_CMD_FILE_CRC, &args) != 0)
        s.fail("cannot checksum " + shown + " in mode " + std::to_string(m.mode));
    // The cast keeps the bit pattern, so a result of -1 becomes 0xFFFFFFFF.
    return static_cast<std::uint32_t>(result);
}

}  // namespace

int run_crc(const arg_vector &raw, const session_options &options) {
    const cli_args args(raw, {{"mode", true}, {"all", false}});
    if (args.has("mode") && args.has("all")) throw usage_error("crc takes --mode or --all, not both");
    if (args.operands().empty()) throw usage_error("crc needs at least one FILE");
    const int mode = args.has("mode") ? parse_mode(*args.value("mode")) : 0;

    session s(options);
    // Declared outside the loop because standard input can be consumed only once: a second "-"
    // operand reuses the same copy.
    std::unique_ptr<scratch_file> stdin_copy;
    for (const std::string &operand : args.operands()) {
        std::string path = operand;
        if (operand == "-") {
            // The module reads files by name: standard input is read once into a scratch file.
            if (!stdin_copy) {
                stdin_copy = std::make_unique<scratch_file>(temp_folder());
                copy_stdin_to(*stdin_copy);
            }
            path = stdin_copy->path();
        }
        for (const crc_mode &m : crc_modes) {
            if (!args.has("all") && m.mode != mode) continue;
            const std::uint32_t value = file_checksum(s, path, operand, m);
            // Four bits make one hex digit: a width of 16 prints 4 digits, padded to 8 columns so
            // that the modes line up.
            std::printf("%-8s  mode %d  %-27s  %s\n", to_hex(value, m.width / 4).c_str(), m.mode, crc_mode_label(m),
                        operand.c_str());
        }
    }
    if (std::fflush(stdout) != 0) throw failure("cannot write standard output");
    return 0;
}

}  // namespace brodix
