// The command table and the help texts.  The Windows build speaks of Windows: its own folders, devices and
// console events, and examples for its command prompt.
#include "commands.h"

#ifndef BRODIX_LIBDIR_FROM_BINDIR
// The value must be a quoted string literal, since HELP_MODULE_DEFAULT joins it to the literals
// around it; a build that defines it has to pass the quotes too. With this default the line reads
// "else ../lib of an installation". Only the POSIX texts use it.
#define BRODIX_LIBDIR_FROM_BINDIR "../lib"
#endif

// clang-format off
#if defined(_WIN32)
#define HELP_MODULE_DEFAULT \
    "                 default: BRODIX1D.dll beside brodix.exe\n"
// The two branches define the same seven HELP_ macros, because the texts below use them on both
// systems: a macro added to one branch needs a twin in the other. The two decimal numbers are one
// status: 0xC000013A is 3221225786 unsigned, and less 2^32 (4294967296) it is -1073741510 as a
// signed 32-bit value.
#define HELP_ENDING \
    "Ctrl+C, Ctrl+Break, closing the console window, logging off or shutting down removes every scratch\n" \
    "file before brodix ends, with the exit status that Windows gives a program ended from the console:\n" \
    "0xC000013A (3221225786; cmd's %ERRORLEVEL% shows -1073741510). Output to a pipe whose reader has\n" \
    "gone ends brodix quietly, with exit status 1. Names are taken in full, in any script; a name handed\n" \
    "to the module (crc, tempname DIR) must have a form in the system code page.\n"
// Starts in the middle of a sentence: crc_help ends the line before it with "FILE -". A backslash
// in a name is not listed as escaped here, since on Windows it separates folders and stands in
// ordinary paths.
#define HELP_CRC_FILES \
    "reads standard input. A name with a line end is written escaped (\\n, \\r) on a line that starts\n" \
    "with a backslash. A file that cannot be read is reported with the system's reason; the other files\n" \
    "are still checksummed, and the exit status is 1.\n"
// Follows the colon in des_help ("only when it is complete:"), so it starts in lower case and must
// go on from there.
#define HELP_DES_TARGETS \
    "a failure or an interruption leaves OUT as it was. The new file keeps the access-control list,\n" \
    "attributes and alternate data streams of the file it replaces. A read-only OUT is refused before any\n" \
    "work. A link or junction OUT stays one, and the file at its end is replaced. An OUT that is a device\n" \
    "(NUL, CON, a serial port) is written in place as a stream, never replaced. OUT - writes standard\n" \
    "output.\n"
// The length given is 3 + 2 + 1 + 3 = 9 characters, the dot included; the example TMX0h.jn0 has to
// keep to it. TMPDIR is no part of the search order here, unlike in the POSIX text.
#define HELP_TEMPNAME \
    "Prints the full path of a file that does not exist yet: in DIR through the module's command\n" \
    "(4, 127), or without DIR through (4, 128) in the folder named by TMP, else TEMP, else the current\n" \
    "folder. The file's name is nine characters: TMX, two characters, a dot and three more (for example\n" \
    "TMX0h.jn0). A failure names the folder, the system's reason and the errors that the module\n" \
    "recorded.\n"
// The quotes keep a folder with spaces in its name one argument after cmd has put in the value of
// TEMP.
#define HELP_TEMP_EXAMPLE \
    "example: brodix tempname --create \"%TEMP%\"\n"
// A phrase inside a list: selftest_help goes on with "and in the folder of (4, 128)", so it takes
// no full stop, only the line end.
#define HELP_SELFTEST_FOLDER \
    "in ECB and CBC (both directions), a temporary name in the system's temporary folder (TMP, else TEMP)\n"
#else
// Indented to the column where the description of --module PATH starts in overview_help.
#define HELP_MODULE_DEFAULT \
    "                 default: the one beside brodix, else " BRODIX_LIBDIR_FROM_BINDIR " of an installation\n"
// A shell works out 128 + N only for a program that a signal ended, which is why the text says
// that brodix ends by the signal itself: SIGINT (2) shows as 130, SIGTERM (15) as 143.
#define HELP_ENDING \
    "An interrupt, termination, hangup or file size limit removes every scratch file, and brodix then\n" \
    "ends by that signal itself (a shell shows 128 + N).\n"
// On POSIX systems a backslash is an ordinary character of a name, so it has to be escaped as
// well: otherwise a name holding a backslash and an n would be listed just like one holding a line
// end. A file a\b is listed as a\\b on a line that starts with a backslash. In this source each
// backslash shown is written twice.
#define HELP_CRC_FILES \
    "reads standard input. A name with a line end or a backslash is written escaped (\\n, \\r, \\\\) on a\n" \
    "line that starts with a backslash. A file that cannot be read is reported with the system's reason;\n" \
    "the other files are still checksummed, and the exit status is 1.\n"
// These promises rest on replacing_output in files_posix.cpp and must change with it. Its commit()
// gives the scratch file the old owner, group and mode and renames it over the entry, hence the
// new inode. "Where the system allows" covers a refused fchown: the file then stays the user's and
// loses the set-user-ID bit, so 04755 becomes 0755; the set-group-ID bit goes too when the group
// alone is refused.
#define HELP_DES_TARGETS \
    "a failure or an interruption leaves OUT as it was. The new file keeps OUT's owner, group and mode\n" \
    "where the system allows; it has a new inode, so other hard links to OUT keep the old contents. A\n" \
    "symbolic link OUT stays a link, and its target is replaced (created when the link dangles). An OUT\n" \
    "that is not a regular file (a device, a FIFO, a socket, or a link to one) or that names a descriptor\n" \
    "(/dev/stdout, /dev/fd/N, /proc/self/fd/N) is written in place as a stream, never replaced. OUT -\n" \
    "writes standard output.\n"
// TMP and TEMP come before TMPDIR here, while HELP_SELFTEST_FOLDER names TMPDIR first: with TMP=/a
// and TMPDIR=/b the two texts speak of different folders, /a for tempname without DIR and /b for
// the self-test's own folder.
#define HELP_TEMPNAME \
    "Prints the full path of a file that does not exist yet, as mktemp does: in DIR through the module's\n" \
    "command (4, 127), or without DIR through (4, 128) in the folder named by TMP, else TEMP, else a\n" \
    "non-empty TMPDIR, else the current folder. The file's name is nine characters: TMX, two characters,\n" \
    "a dot and three more (for example TMX0h.jn0). The path is shown as a path of this system (the\n" \
    "module's drive C: is the root /, and a name on another drive is shown in drive form). A failure\n" \
    "names the folder, the system's reason and the errors that the module recorded.\n"
// The shell puts the printed path into f and drops the line end, so the example relies on the path
// being all that standard output receives.
#define HELP_TEMP_EXAMPLE \
    "example: f=$(brodix tempname --create /var/tmp)\n"
#define HELP_SELFTEST_FOLDER \
    "in ECB and CBC (both directions), a temporary name in brodix's temporary folder (TMPDIR, else /tmp)\n"
#endif

namespace brodix {

// Stops at the heading "Commands:" and names no command itself; names and summaries stand in
// `commands` at the end. A const at namespace scope is private to its source file unless an
// earlier declaration says extern, so this text and the table can be reached from elsewhere only
// through such a declaration.
const char *const overview_help =
    "usage: brodix [--module PATH] [--trace] COMMAND [ARGUMENTS]\n"
    "       brodix --help | -h | --version | COMMAND --help\n"
    "\n"
    "brodix loads the brodix1d module, opens it with the handshake and runs each command through the module's\n"
    "one export `lib`, as any host application does.\n"
    "\n"
    "Options before the command:\n"
    "  --module PATH  the module file to load, a path (a bare name is a file in the current folder);\n"
    HELP_MODULE_DEFAULT
    "  --trace        switch the module's function tags on (shown by a failure message and by info)\n"
    "\n"
    "Exit status: 0 success, 1 the work failed (also a failed write of the output), 2 bad arguments.\n"
    HELP_ENDING
    "\n"
    "Commands:\n";

namespace {

// The table follows the bits of the mode number: bit 0 gives 32 bits, bit 1 the inversion, and the
// order is lsb first when bits 1 and 2 differ. Mode 6 (binary 110) is thus 16 bits, inverted, msb
// first. Complementing two bytes equals a start register of all ones at 16 bits, but fills only
// half of a 32-bit register, so modes 3 and 7 match no common CRC. A file of one byte has no
// second byte to complement, hence the limit at the asterisk.
const char *const crc_help =
    "usage: brodix crc [--mode N | --all] [--value] FILE...\n"
    "       brodix crc --check LIST...\n"
    "\n"
    "Prints the checksum of each FILE through the module's file checksum command (4, 125): one line\n"
    "per file and mode with the value in hexadecimal, the mode, its label and the file name. FILE -\n"
    HELP_CRC_FILES
    "\n"
    "  --mode N   0..7 (default 0; leading zeros allowed)\n"
    "  --all      all eight modes\n"
    "  --value    print only the checksum, one line per file and mode\n"
    "  --check    read LIST files written by brodix crc and check every file named there: one line\n"
    "             \"NAME: mode N OK\" or \"FAILED\" each; exit status 1 when any differs or cannot be read,\n"
    "             when a line is not a listing line, or when a LIST holds no listing line at all.\n"
    "             A line naming - checks standard input; a UTF-8 byte-order mark that starts a LIST\n"
    "             is skipped; each bad line or unreadable file is one line on standard error\n"
    "\n"
    "Modes. Every mode starts from a register of 0, with polynomial 0x1021 (16 bits) or 0x04C11DB7\n"
    "(32 bits), msb first or lsb first (reflected, the polynomial then applied as 0x8408 or 0xEDB88320).\n"
    "An inverted mode complements the first two bytes of the file (two, also at 32 bits) and the result.\n"
    "  mode  width  bit order  inverted  check value  same as\n"
    "  0     16     msb first  no        31C3         CRC-16/XMODEM\n"
    "  1     32     msb first  no        89A1897F     -\n"
    "  2     16     lsb first  yes       906E         CRC-16/IBM-SDLC *\n"
    "  3     32     lsb first  yes       BD06D8DA     -\n"
    "  4     16     lsb first  no        2189         CRC-16/KERMIT\n"
    "  5     32     lsb first  no        2DFD2D88     -\n"
    "  6     16     msb first  yes       D64E         CRC-16/GENIBUS *\n"
    "  7     32     msb first  yes       C30E5676     -\n"
    "The check value is that of the nine digits \"123456789\". \"Same as\" names the common CRC that gives\n"
    "the same value for every input (*: for every input of 2 bytes or more). No mode is the common\n"
    "CRC-32 (CBF43926).\n"
    "\n"
    "example: brodix crc --mode 2 readme.txt\n";

// With --pad, 13 bytes gain three bytes of value 3 and become 16, and 16 bytes gain eight of value
// 8 and become 24; the extra block lets decryption always read a count from the last byte. With
// --keep-tail, 13 bytes become 8 encrypted and 5 copied. The two key forms differ by length: 8 raw
// bytes against at least 16 characters of hex for the same 8 bytes.
const char *const des_help =
    "usage: brodix des encrypt|decrypt [--cbc] [--key-file F] [--iv HEX] [--pad | --keep-tail]\n"
    "                  [--quiet] IN [OUT]\n"
    "       brodix des encrypt|decrypt [OPTIONS] --in-place IN\n"
    "\n"
    "Encrypts or decrypts IN with DES through the module's cipher command (0, 0x8000), in ECB mode or,\n"
    "with --cbc, in CBC mode. IN - reads standard input. The output goes to OUT; without OUT it goes to\n"
    "standard output (refused when that is a terminal); with --in-place it replaces IN. The file is read\n"
    "and written in fixed-size pieces, so memory use does not grow with its size.\n"
    "\n"
    "DES works on 8-byte blocks. An input whose length is not a whole number of blocks is refused before\n"
    "anything is written (an input of unknown length, such as a pipe, when its end is reached: a regular\n"
    "OUT is then left as it was) unless one of these is given:\n"
    "  --pad        PKCS#7 padding, as other encryption tools write it: encryption appends 1 to 8 bytes\n"
    "               of that count (a whole block when the length is whole already), so the output is 1 to\n"
    "               8 bytes longer; decryption checks and removes them. A wrong key or IV or a damaged file\n"
    "               shows as a wrong padding: an error, and the last part of the output is not written (a\n"
    "               regular OUT is left as it was)\n"
    "  --keep-tail  the last length mod 8 bytes are copied unchanged, unencrypted (the module's own rule),\n"
    "               with a warning on standard error; the output is as long as the input\n"
    "\n"
    "A regular OUT is written to a new file in OUT's folder that replaces OUT only when it is complete:\n"
    HELP_DES_TARGETS
    "\n"
    "  --key-file F   the key: a file of exactly 8 bytes (the raw key) or of 16 hex digits (white space\n"
    "                 around them is ignored). Without it the key is taken from the environment variable\n"
    "                 BRODIX_DES_KEY (16 hex digits). A key is never given on the command line itself.\n"
    "  --cbc          cipher block chaining instead of electronic codebook\n"
    "  --iv HEX       the CBC initialisation vector, 16 hex digits (default 0000000000000000)\n"
    "  --in-place, -i replace the regular file IN as a regular OUT is replaced\n"
    "  --quiet        no progress line (shown on standard error only when it is a terminal and the work\n"
    "                 takes more than a second)\n"
    "\n"
    "examples: brodix des encrypt --cbc --pad --key-file key.hex --iv 1234567890ABCDEF notes.txt notes.des\n"
    "          brodix des decrypt --cbc --pad --key-file key.hex --iv 1234567890ABCDEF notes.des > notes.txt\n";

// Without --create the name is only known to be free at the moment of the check, and another
// process can take it before the caller does; --create claims it by making the file. A file whose
// name could not be printed would be left behind with nobody knowing of it, hence its removal.
const char *const tempname_help =
    "usage: brodix tempname [--bare | --full] [--create] [DIR]\n"
    "\n"
    HELP_TEMPNAME
    "\n"
    "  --bare    print the file's name alone, without its folder\n"
    "  --full    print the full path (the default)\n"
    "  --create  create the file, empty, readable and writable by its owner only, failing if the name\n"
    "            exists; when another process takes the name first the next name is tried; removed\n"
    "            again when its name cannot be printed\n"
    "\n"
    HELP_TEMP_EXAMPLE;

// --trace belongs to brodix and not to info, so it goes before the command name, as overview_help
// lists it.
const char *const info_help =
    "usage: brodix info\n"
    "\n"
    "Prints the module's information block, obtained with (0, 17), and its current diagnostic context in\n"
    "words: the two switches, the last function tag and each recorded error with its tag, point and meaning.\n"
    "With --trace before the command the function tags are on.\n";

const char *const path_help =
    "usage: brodix path\n"
    "\n"
    "Prints the module's own file name, obtained with (0, 2).\n";

// The eight check values are those of the table in crc_help, over the same nine digits.
const char *const selftest_help =
    "usage: brodix selftest\n"
    "\n"
    "Runs every command through `lib` on built-in data and prints one line per check with OK or the\n"
    "difference: the check value of the eight checksum modes over \"123456789\", the DES message example\n"
    HELP_SELFTEST_FOLDER
    "and in the folder of (4, 128), the module path and the information block. A folder that cannot be\n"
    "used is named with the variable that named it. Exits with status 1 when any check differs.\n";

}  // namespace

// Each entry holds the name, the function that runs it, the summary and the full help. The entry
// of null pointers marks the end for a loop that has no count, so a new command goes before it,
// and a loop must test the name for null before comparing it. The help pointers are constants set
// from literals, so the table is ready before any code runs.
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
