// The command table and the help texts.  The Windows build speaks of Windows: its own folders, devices and
// console events, and examples for its command prompt.
#include "commands/commands.h"

#ifndef BRODIX_LIBDIR_FROM_BINDIR
// Builds the help texts at compile time and ties them to the functions that do the work. The HELP_
// macros hold the passages that differ between Windows and other systems, under the same names in
// both branches; the compiler joins them with the common lines into single literals. The texts of
// the single commands are local to this file and are reached through their rows in commands[].
// This fallback folder applies when the build defines none, and it must be a string literal to be
// joined in the same way.
#define BRODIX_LIBDIR_FROM_BINDIR "../lib"
#endif

// clang-format off
// Every line of every help text fits 80 columns, in both builds, as the manual does.
#if defined(_WIN32)
#define HELP_MODULE_DEFAULT \
    "                 default: BRODIX1D.dll beside brodix.exe\n"
// The two decimal numbers are one 32-bit status: 3221225786 unsigned, and 3221225786 - 4294967296
// = -1073741510 signed. The text holds percent signs, so it must be printed as an argument of "%s"
// and not as a format.
#define HELP_ENDING \
    "Ctrl+C, Ctrl+Break, closing the console window, logging off or shutting down\n" \
    "removes every scratch file before brodix ends, with the exit status that\n" \
    "Windows gives a program ended from the console: 0xC000013A (3221225786;\n" \
    "cmd's %ERRORLEVEL% shows -1073741510). Output to a pipe whose reader has gone\n" \
    "ends brodix quietly, with exit status 1. Names are taken in full, in any\n" \
    "script; a name handed to the module (crc, tempname DIR) must have a form in\n" \
    "the system code page.\n"
// Starts in lower case because it finishes the sentence "FILE -" of crc_help. A backslash is not
// listed among the escapes here, as it is the path separator of Windows and stands in ordinary
// names.
#define HELP_CRC_FILES \
    "reads standard input. A name with a line end is written escaped (\\n, \\r) on a\n" \
    "line that starts with a backslash. A file that cannot be read is reported with\n" \
    "the system's reason; the other files are still checksummed, and the exit\n" \
    "status is 1.\n"
// Follows the colon of "only when it is complete:" in des_help, so the first words must go on from
// there.
#define HELP_DES_TARGETS \
    "a failure or an interruption leaves OUT as it was. The new file keeps the\n" \
    "access-control list, attributes and alternate data streams of the file it\n" \
    "replaces. A read-only OUT is refused before any work. A link or junction OUT\n" \
    "stays one, and the file at its end is replaced. An OUT that is a device (NUL,\n" \
    "CON, a serial port) is written in place as a stream, never replaced. OUT -\n" \
    "writes standard output.\n"
// The example has the form that is_temp_name in selftest tests: nine characters, TMX first and the
// dot at index 5.
#define HELP_TEMPNAME \
    "Prints the full path of a file that does not exist yet: in DIR through the\n" \
    "module's command (4, 127), or without DIR through (4, 128) in the folder named\n" \
    "by TMP, else TEMP, else the current folder. The file's name is nine\n" \
    "characters: TMX, two characters, a dot and three more (for example\n" \
    "TMX0h.jn0). A failure names the folder, the system's reason and the errors\n" \
    "that the module recorded.\n"
// The quotes keep a folder name with spaces one argument; split at the spaces, it would be refused
// by run_tempname, which takes at most one DIR.
#define HELP_TEMP_EXAMPLE \
    "example: brodix tempname --create \"%TEMP%\"\n"
// A piece from the middle of a sentence: selftest_help goes on with "and in the folder of (4,
// 128)", so it ends without a full stop.
#define HELP_SELFTEST_FOLDER \
    "in ECB and CBC (both directions), a temporary name in the system's temporary\n" \
    "folder (TMP, else TEMP)\n"
#else
// The indent of 17 columns puts the text under the description of --module. The words before the
// folder end at column 54, which leaves 26 columns for BRODIX_LIBDIR_FROM_BINDIR within the limit
// of 80; "../lib" takes 6.
#define HELP_MODULE_DEFAULT \
    "                 default: the one beside brodix, else " BRODIX_LIBDIR_FROM_BINDIR "\n" \
    "                 of an installation\n"
// N is the signal's number: after an interrupt (2) a shell shows 130, after a termination (15)
// 143. Ending by the signal itself also lets a calling shell tell an interruption from an ordinary
// failure.
#define HELP_ENDING \
    "An interrupt, termination, hangup or file size limit removes every scratch\n" \
    "file, and brodix then ends by that signal itself (a shell shows 128 + N).\n"
// The escapes are doubled for the compiler: four backslashes in the source reach the reader as
// two. A backslash in a name needs its own escape here, else a name holding a backslash and an n
// would read like one with a line end.
#define HELP_CRC_FILES \
    "reads standard input. A name with a line end or a backslash is written\n" \
    "escaped (\\n, \\r, \\\\) on a line that starts with a backslash. A file that\n" \
    "cannot be read is reported with the system's reason; the other files are\n" \
    "still checksummed, and the exit status is 1.\n"
// Descriptor names are listed apart from devices because they can lead to a regular file: with
// standard output redirected to a file, /dev/stdout resolves to that file, and it is still written
// in place.
#define HELP_DES_TARGETS \
    "a failure or an interruption leaves OUT as it was. The new file keeps OUT's\n" \
    "owner, group and mode where the system allows; it has a new inode, so other\n" \
    "hard links to OUT keep the old contents. A symbolic link OUT stays a link,\n" \
    "and its target is replaced (created when the link dangles). An OUT that is\n" \
    "not a regular file (a device, a FIFO, a socket, or a link to one) or that\n" \
    "names a descriptor (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is written in\n" \
    "place as a stream, never replaced. OUT - writes standard output.\n"
// With C: standing for the root, a module name such as C:\tmp\TMX0h.jn0 is shown as
// /tmp/TMX0h.jn0. run_tempname makes this conversion with host_path for the full path; a --bare
// name has no folder to convert.
#define HELP_TEMPNAME \
    "Prints the full path of a file that does not exist yet, as mktemp does: in DIR\n" \
    "through the module's command (4, 127), or without DIR through (4, 128) in the\n" \
    "folder named by TMP, else TEMP, else a non-empty TMPDIR, else the current\n" \
    "folder. The file's name is nine characters: TMX, two characters, a dot and\n" \
    "three more (for example TMX0h.jn0). The path is shown as a path of this\n" \
    "system (the module's drive C: is the root /, and a name on another drive is\n" \
    "shown in drive form). A failure names the folder, the system's reason and the\n" \
    "errors that the module recorded.\n"
// The shell's $( ) drops the line end that run_tempname prints after the name, so f holds the path
// alone.
#define HELP_TEMP_EXAMPLE \
    "example: f=$(brodix tempname --create /var/tmp)\n"
// This order is not the one in HELP_TEMPNAME: it describes the folder from temp_folder(), which
// run_selftest passes to (4, 127), whereas the check of (4, 128) gives no folder and leaves the
// choice to the variables TMP, TEMP and TMPDIR.
#define HELP_SELFTEST_FOLDER \
    "in ECB and CBC (both directions), a temporary name in brodix's temporary\n" \
    "folder (TMPDIR, else /tmp)\n"
#endif

namespace brodix {

// Stops at the heading "Commands:" without any rows; the names and summaries stand in commands[],
// so a new command needs no change here. A const object is local to its file by default, and it is
// the extern declaration in commands.h that makes this one visible to others.
const char *const overview_help =
    "usage: brodix [--module PATH] [--trace] COMMAND [ARGUMENTS]\n"
    "       brodix --help | -h | --version | COMMAND --help\n"
    "\n"
    "brodix loads the brodix1d module, opens it with the handshake and runs each\n"
    "command through the module's one export `lib`, as any host application does.\n"
    "\n"
    "Options before the command:\n"
    "  --module PATH  the module file to load, a path (a bare name is a file in the\n"
    "                 current folder);\n"
    HELP_MODULE_DEFAULT
    "  --trace        switch the module's function tags on (shown by a failure\n"
    "                 message and by info)\n"
    "\n"
    "Exit status: 0 success, 1 the work failed (also a failed write of the\n"
    "output), 2 bad arguments.\n"
    HELP_ENDING
    "\n"
    "Commands:\n";

namespace {

// The modes and check values repeat crc_modes in crc_modes.cpp, and nothing in the build compares
// the two, so change them together. The last column names more than the labels do: mode 2 is
// CRC-16/IBM-SDLC with a star here, but its label stays "16-bit, lsb first, inverted", since the
// two differ for inputs under two bytes. The empty file is mentioned because complementing a
// 16-bit register of 0 would suggest FFFF, not 0.
const char *const crc_help =
    "usage: brodix crc [--mode N | --all] [--value] FILE...\n"
    "       brodix crc --check LIST...\n"
    "\n"
    "Prints the checksum of each FILE through the module's file checksum command\n"
    "(4, 125): one line per file and mode with the value in hexadecimal, the mode,\n"
    "its label and the file name. FILE -\n"
    HELP_CRC_FILES
    "\n"
    "  --mode N   0..7 (default 0; leading zeros allowed)\n"
    "  --all      all eight modes\n"
    "  --value    print only the checksum, one line per file and mode\n"
    "  --check    read LIST files written by brodix crc and check every file named\n"
    "             there: one line \"NAME: mode N OK\" or \"FAILED\" each; exit status\n"
    "             1 when any differs or cannot be read, when a line is not a\n"
    "             listing line, or when a LIST holds no listing line at all. A line\n"
    "             naming - checks standard input; a UTF-8 byte-order mark that\n"
    "             starts a LIST is skipped; each bad line or unreadable file is one\n"
    "             line on standard error\n"
    "\n"
    "Modes. Every mode starts from a register of 0, with polynomial 0x1021 (16\n"
    "bits) or 0x04C11DB7 (32 bits), msb first or lsb first (reflected, the\n"
    "polynomial then applied as 0x8408 or 0xEDB88320). An inverted mode\n"
    "complements the first two bytes of the file (two, also at 32 bits) and the\n"
    "result. An empty file gives 0 in every mode, the inverted ones included.\n"
    "  mode  width  bit order  inverted  check value  same as\n"
    "  0     16     msb first  no        31C3         CRC-16/XMODEM\n"
    "  1     32     msb first  no        89A1897F     -\n"
    "  2     16     lsb first  yes       906E         CRC-16/IBM-SDLC *\n"
    "  3     32     lsb first  yes       BD06D8DA     -\n"
    "  4     16     lsb first  no        2189         CRC-16/KERMIT\n"
    "  5     32     lsb first  no        2DFD2D88     -\n"
    "  6     16     msb first  yes       D64E         CRC-16/GENIBUS *\n"
    "  7     32     msb first  yes       C30E5676     -\n"
    "The check value is that of the nine digits \"123456789\". \"Same as\" names the\n"
    "common CRC that gives the same value for every input (*: for every input of 2\n"
    "bytes or more). No mode is the common CRC-32 (CBF43926).\n"
    "\n"
    "example: brodix crc --mode 2 readme.txt\n";

// The padding rules are those of des_stream: 13 bytes get three bytes of 03 and become 16, while
// 16 bytes get eight of 08 and become 24. With --keep-tail the last 5 of 13 bytes stay as they
// are. One wrong key in about 256 passes the check because a random last byte is 01 that often,
// and 01 alone is valid padding. The unwritten "last part" is the last chunk, up to 262144 bytes;
// on standard output the chunks before it may already have gone out.
const char *const des_help =
    "usage: brodix des encrypt|decrypt [--cbc] [--key-file F] [--iv HEX]\n"
    "                  [--pad | --keep-tail] [--quiet] IN [OUT]\n"
    "       brodix des encrypt|decrypt [OPTIONS] --in-place IN\n"
    "\n"
    "Encrypts or decrypts IN with DES through the module's cipher command\n"
    "(0, 0x8000), in ECB mode or, with --cbc, in CBC mode. IN - reads standard\n"
    "input. The output goes to OUT; without OUT it goes to standard output (refused\n"
    "when that is a terminal); with --in-place it replaces IN. The file is read and\n"
    "written in fixed-size pieces, so memory use does not grow with its size.\n"
    "\n"
    "DES works on 8-byte blocks. An input whose length is not a whole number of\n"
    "blocks is refused before anything is written (an input of unknown length, such\n"
    "as a pipe, when its end is reached: a regular OUT is then left as it was)\n"
    "unless one of these is given:\n"
    "  --pad        PKCS#7 padding, as other encryption tools write it: encryption\n"
    "               appends 1 to 8 bytes of that count (a whole block when the\n"
    "               length is whole already), so the output is 1 to 8 bytes\n"
    "               longer; decryption checks and removes them. A padding that is\n"
    "               wrong is an error, and the last part of the output is not\n"
    "               written (a regular OUT is left as it was). The check catches\n"
    "               most wrong keys (about one in 256 passes it) and a damaged last\n"
    "               block; it cannot catch a wrong IV or damage before the last\n"
    "               block, which decrypt to wrong bytes without an error. It is no\n"
    "               integrity check: keep a checksum or a MAC beside the file.\n"
    "  --keep-tail  the last length mod 8 bytes are copied unchanged, unencrypted\n"
    "               (the module's own rule), with a warning on standard error; the\n"
    "               output is as long as the input\n"
    "\n"
    "A regular OUT is written to a new file in OUT's folder that replaces OUT only\n"
    "when it is complete:\n"
    HELP_DES_TARGETS
    "\n"
    "  --key-file F   the key: a file of exactly 8 bytes (the raw key) or of 16 hex\n"
    "                 digits (white space around them is ignored). Without it the\n"
    "                 key is taken from the environment variable BRODIX_DES_KEY\n"
    "                 (16 hex digits). A key is never given on the command line.\n"
    "  --cbc          cipher block chaining instead of electronic codebook\n"
    "  --iv HEX       the CBC initialisation vector, 16 hex digits (default\n"
    "                 0000000000000000)\n"
    "  --in-place, -i replace the regular file IN as a regular OUT is replaced\n"
    "  --quiet        no progress line (shown on standard error only when it is a\n"
    "                 terminal and the work takes more than a second)\n"
    "\n"
    "examples:\n"
    "  brodix des encrypt --cbc --pad --key-file key.hex --iv 1234567890ABCDEF \\\n"
    "      notes.txt notes.des\n"
    "  brodix des decrypt --cbc --pad --key-file key.hex --iv 1234567890ABCDEF \\\n"
    "      notes.des > notes.txt\n";

// run_tempname refuses --bare and --full together; --full alone changes nothing, as a full path is
// printed whenever --bare is absent. The removal promised under --create happens while the name is
// being printed; once it is out, the file is the caller's to delete.
const char *const tempname_help =
    "usage: brodix tempname [--bare | --full] [--create] [DIR]\n"
    "\n"
    HELP_TEMPNAME
    "\n"
    "  --bare    print the file's name alone, without its folder\n"
    "  --full    print the full path (the default)\n"
    "  --create  create the file, empty, readable and writable by its owner only,\n"
    "            failing if the name exists; when another process takes the name\n"
    "            first the next name is tried; removed again when its name cannot\n"
    "            be printed\n"
    "\n"
    HELP_TEMP_EXAMPLE;

// --trace is an option of brodix and not of info, so it has to stand before the command's name, as
// the usage line of the overview shows.
const char *const info_help =
    "usage: brodix info\n"
    "\n"
    "Prints the module's information block, obtained with (0, 17), and its current\n"
    "diagnostic context in words: the two switches, the last function tag and each\n"
    "recorded error with its tag, point and meaning. With --trace before the\n"
    "command the function tags are on.\n";

// There are no options to list: run_path gives cli_args an empty option table and refuses
// operands.
const char *const path_help =
    "usage: brodix path\n"
    "\n"
    "Prints the module's own file name, obtained with (0, 2).\n";

// A run prints 17 check lines: two for the information block and the module path, eight for the
// checksum modes, four for DES and three for temporary names. When the temporary folder cannot be
// had, the checks that need it report the reason as their difference and the others still run.
// Update this text when run_selftest gains or loses a check.
const char *const selftest_help =
    "usage: brodix selftest\n"
    "\n"
    "Runs every command through `lib` on built-in data and prints one line per\n"
    "check with OK or the difference: the check value of the eight checksum modes\n"
    "over \"123456789\", the DES message example\n"
    HELP_SELFTEST_FOLDER
    "and in the folder of (4, 128), the module path and the information block. A\n"
    "folder that cannot be used is named with the variable that named it. Exits\n"
    "with status 1 when any check differs.\n";

}  // namespace

// The header declares this array without a size, so the row of null pointers is the only mark of
// its end: a loop stops at a null name, and new commands go before that row. The fields are filled
// by position, and summary and help have the same type, so swapping them would compile and show
// the wrong text. The order of the rows is the order of the overview.
const command commands[] = {
    {"crc", run_crc, "checksum of files, in one or all eight modes", crc_help},
    {"des", run_des, "DES encryption or decryption of a file (ECB or CBC)", des_help},
    {"tempname", run_tempname, "name of a temporary file that does not exist yet", tempname_help},
    {"info", run_info, "the information block and the current diagnostic context", info_help},
    {"path", run_path, "the module's own file name", path_help},
    {"selftest", run_selftest, "every command on built-in data, checked", selftest_help},
    {nullptr, nullptr, nullptr, nullptr},
};
// clang-format on

}  // namespace brodix
