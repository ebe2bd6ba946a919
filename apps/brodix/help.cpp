// The command table and the help texts.
#include "commands.h"

namespace brodix {

const char *const overview_help =
    "usage: brodix [--module PATH] [--trace] COMMAND [ARGUMENTS]\n"
    "       brodix --help | --version | COMMAND --help\n"
    "\n"
    "brodix loads the brodix1d module, opens it with the handshake and runs each command through the module's\n"
    "one export `lib`, as any host application does.\n"
    "\n"
    "Options before the command:\n"
    "  --module PATH  the module to load (default: the one beside brodix, else ../lib of an installation)\n"
    "  --trace        switch the module's function tags on (shown by a failure message and by info)\n"
    "\n"
    "Commands:\n";

namespace {

const char *const crc_help =
    "usage: brodix crc [--mode N | --all] FILE...\n"
    "\n"
    "Prints the checksum of each FILE through the module's file checksum command (4, 125): one line\n"
    "per file and mode with the value in hexadecimal, the mode and its variant, and the file name.\n"
    "FILE - reads standard input (kept in a temporary file while the module reads it).\n"
    "\n"
    "  --mode N  0..7 (default 0; the module takes a mode out of range as 0):\n"
    "            0 CRC-16/XMODEM    1 32-bit, msb first, plain\n"
    "            2 CRC-16/IBM-SDLC  3 32-bit, lsb first, inverted\n"
    "            4 CRC-16/KERMIT    5 32-bit, lsb first, plain\n"
    "            6 CRC-16/GENIBUS   7 32-bit, msb first, inverted\n"
    "  --all     all eight modes\n"
    "\n"
    "example: brodix crc --mode 2 readme.txt\n";

const char *const des_help =
    "usage: brodix des encrypt|decrypt [--cbc] [--key-file F] [--iv HEX] IN [OUT]\n"
    "\n"
    "Encrypts or decrypts IN with DES through the module's cipher command (0, 0x8000), in ECB mode or,\n"
    "with --cbc, in CBC mode. Only whole 8-byte blocks are processed: a trailing partial block (the last\n"
    "length mod 8 bytes) is copied unchanged, so the output is as long as the input.\n"
    "\n"
    "The output goes to a new file in OUT's folder that replaces OUT only when it is complete: a failure\n"
    "leaves OUT as it was. OUT defaults to IN (in place). IN - reads standard input; OUT - writes standard\n"
    "output (the default when IN is -).\n"
    "\n"
    "  --key-file F  the key: a file of exactly 8 bytes (the raw key) or of 16 hex digits (white space\n"
    "                around them is ignored). Without it the key is taken from the environment variable\n"
    "                BRODIX_DES_KEY (16 hex digits). A key is never given on the command line itself.\n"
    "  --cbc         cipher block chaining instead of electronic codebook\n"
    "  --iv HEX      the CBC initialisation vector, 16 hex digits (default 0000000000000000)\n"
    "\n"
    "example: brodix des encrypt --cbc --key-file key.hex --iv 1234567890ABCDEF notes.txt notes.des\n";

const char *const tempname_help =
    "usage: brodix tempname [DIR] [--full]\n"
    "\n"
    "Prints the name of a file that does not exist yet: in DIR through the module's command (4, 127), or\n"
    "without DIR in the folder named by TMP, else TEMP, else the current folder through (4, 128). The file is\n"
    "not created. The name is nine characters, TMX followed by five characters and a dot.\n"
    "\n"
    "  --full  print the full path of the name (shown as a path of this system; on Linux the module's drive\n"
    "          C: is the root /, and a name on another drive is shown in drive form)\n"
    "\n"
    "example: brodix tempname /var/tmp --full\n";

const char *const info_help =
    "usage: brodix info\n"
    "\n"
    "Prints the module's information block, obtained with (0, 17), and its current diagnostic context in\n"
    "words: the two switches, the last function tag and each recorded error with its tag, point and meaning.\n";

const char *const path_help =
    "usage: brodix path\n"
    "\n"
    "Prints the module's own file name, obtained with (0, 2).\n";

const char *const selftest_help =
    "usage: brodix selftest\n"
    "\n"
    "Runs every command through `lib` on built-in data and prints one line per check with OK or the\n"
    "difference: the check value of the eight checksum modes over \"123456789\", the DES message example\n"
    "in ECB and CBC (both directions), a temporary name in a given folder and in the TMP/TEMP folder, the\n"
    "module path and the information block. Exits with status 1 when any check differs.\n";

}  // namespace

const command commands[] = {
    {"crc", run_crc, "checksum of files, in one or all eight modes", crc_help},
    {"des", run_des, "DES encryption or decryption of a file (ECB or CBC)", des_help},
    {"tempname", run_tempname, "name of a temporary file that does not exist yet", tempname_help},
    {"info", run_info, "the information block and the current diagnostic context", info_help},
    {"path", run_path, "the module's own file name", path_help},
    {"selftest", run_selftest, "every command on built-in data, checked", selftest_help},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace brodix
