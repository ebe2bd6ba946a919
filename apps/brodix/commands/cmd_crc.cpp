// brodix crc: the checksum of whole files through (4, 125), listed, as bare values, or checked against a list.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "commands/cli_args.h"
#include "commands/commands.h"
#include "commands/crc_modes.h"
#include "errors.h"
#include "files/files.h"
#include "files/system_names.h"
#include "text/hex.h"
#include "text/stdout_check.h"
#include "text/text_escape.h"
#include "text/text_output.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace brodix {
namespace {

// Why the module could not checksum a file, in the system's words where the system has any: brodix opens the
// file itself to find out.
std::string system_reason_for(const std::string &path) {
    if (kind_of(path) == file_kind::directory) return std::strerror(EISDIR);
    std::string reason;
    std::FILE *f = open_for_reading(path, reason);
    if (f == nullptr) return reason;
    std::fclose(f);
    return "read error";
}

// The same for standard input, which brodix does not open again (a pipe reopened may wait for a writer): the
// system's words where the descriptor shows them.
std::string system_reason_for_stdin() {
#if !defined(_WIN32)
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0) return system_reason();
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
#endif
    return "read error";
}

// The module's answer for one file and mode, or nullopt after a failure, which is reported on standard error.
std::optional<std::uint32_t> file_checksum(session &s, const std::string &path, const std::string &shown,
                                           const crc_mode &m) {
    std::int32_t result = 0;
    std::string name;
    try {
        name = module_name(path);
    } catch (const failure &e) {
        flush_stdout();
        print_text(stderr, "brodix: %s\n", printable(e.what()).c_str());
        return std::nullopt;
    }
    file_crc_args args{};
    args.path = name.c_str();
    args.mode = static_cast<std::int8_t>(m.mode);
    args.result = &result;
    if (s.call(BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_FILE_CRC, &args) == 0)
        return static_cast<std::uint32_t>(result);
    const std::string module_words = s.explain("mode " + std::to_string(m.mode));
    const std::string reason = shown == "-" ? system_reason_for_stdin() : system_reason_for(path);
    flush_stdout();
    print_text(stderr, "brodix: cannot checksum %s: %s (%s)\n", printable(shown).c_str(), reason.c_str(),
               printable(module_words).c_str());
    return std::nullopt;
}

std::string value_text(std::uint32_t value, const crc_mode &m) { return to_hex(value, m.width / 4); }

// One line of the listing without the name: value, mode and label, each padded to its column.
std::string listing_prefix(std::uint32_t value, const crc_mode &m) {
    std::string label = m.label;
    label.resize(std::max<std::size_t>(label.size(), crc_label_width), ' ');
    std::string hex = value_text(value, m);
    hex.resize(8, ' ');
    return hex + "  mode " + std::to_string(m.mode) + "  " + label + "  ";
}

// One line of the listing, the form that --check reads back: a name with a line end or a backslash is escaped,
// and the line then starts with a backslash.
std::string listing_line(std::uint32_t value, const crc_mode &m, const std::string &name) {
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal joined to a std::string.
    std::string line;
    if (needs_listing_escape(name)) {
        line = '\\';
        line += listing_prefix(value, m);
        line += listing_escape(name);
    } else {
        line = listing_prefix(value, m);
        line += name;
    }
    return line;
}

// A name at the start of a line of --check's report, escaped as in a listing.
std::string report_name(const std::string &name) {
    if (!needs_listing_escape(name)) return name;
    std::string escaped(1, '\\');
    escaped += listing_escape(name);
    return escaped;
}

#if !defined(_WIN32)
// Whether descriptor `fd` is a pipe without a name in any folder (the system names it "pipe:[N]").
bool anonymous_pipe(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    char target[64];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    return n > 5 && std::string_view(target, static_cast<std::size_t>(n)).substr(0, 5) == "pipe:";
}
#endif

// Whether standard input can be handed to the module by a name of its own, without a copy, when it is read
// `reads` times: a regular file read from its start can be read again; a pipe, a FIFO or a terminal only once.
// The name is that of the system (Windows has none, and keeps the copy).
std::optional<std::string> stdin_by_name(int reads) {
#if defined(_WIN32)
    (void)reads;
    return std::nullopt;
#else
    const char *name = "/dev/stdin";
    if (kind_of(name) == file_kind::missing) return std::nullopt;
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0 || S_ISSOCK(st.st_mode)) return std::nullopt;  // a socket has no name
    // A named FIFO reopened waits for a writer, which may be gone for good: it is read through the copy.  A pipe
    // reopened reads on from the same data whether its writer is there or not.
    if (S_ISFIFO(st.st_mode) && !anonymous_pipe(STDIN_FILENO)) return std::nullopt;
    if (S_ISREG(st.st_mode)) {
        if (::lseek(STDIN_FILENO, 0, SEEK_CUR) != 0) return std::nullopt;  // reopened, it would start over
    } else if (reads != 1) {
        return std::nullopt;
    }
    // The module opens the name as brodix would: where brodix cannot (the process changed its user, a file of
    // another user behind the descriptor), it gets the copy.  Opening takes nothing from a pipe.
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    return name;
#endif
}

// The file names that the module reads for each operand: standard input by its system name or a copy.
class stdin_source {
public:
    stdin_source(int reads) : direct_(stdin_by_name(reads)) {}
    std::string path() {
        if (direct_) return *direct_;
        if (!copy_) {
            copy_ = std::make_unique<scratch_file>(temp_folder(), "a copy of standard input");
            copy_stdin_to(*copy_);
        }
        return copy_->path();
    }

private:
    std::optional<std::string> direct_;
    std::unique_ptr<scratch_file> copy_;
};

struct list_entry {
    std::uint32_t value;
    const crc_mode *mode;
    std::string name;
};

// Reads one line of a listing back (its line end removed); nullopt when it is not such a line.
std::optional<list_entry> parse_listing_line(std::string_view line) {
    // No name holds a NUL byte: a line with one was not written by brodix crc, and would name a shorter file.
    if (line.find('\0') != std::string_view::npos) return std::nullopt;
    const bool escaped = !line.empty() && line[0] == '\\';
    if (escaped) line.remove_prefix(1);
    // The value (4 or 8 hex digits, either case) padded to 8 columns, then "  mode N  ", the mode's label padded
    // to its column, two spaces and the name.
    const std::size_t mode_at = 10;
    if (line.size() <= mode_at + 6 || line.compare(mode_at, 5, "mode ") != 0) return std::nullopt;
    const int number = crc_mode_number(std::string(line.substr(mode_at + 5, 1)).c_str());
    if (number < 0) return std::nullopt;
    const crc_mode &m = crc_modes[number];
    const std::size_t digits = static_cast<std::size_t>(m.width / 4);
    const auto bytes = parse_hex(line.substr(0, digits), digits / 2);
    if (!bytes) return std::nullopt;
    std::uint32_t value = 0;
    for (const std::uint8_t b : *bytes) value = value << 8 | b;
    const std::string prefix = listing_prefix(value, m);
    if (line.size() <= prefix.size() ||
        line.substr(digits, prefix.size() - digits) != std::string_view(prefix).substr(digits))
        return std::nullopt;
    const std::string_view name = line.substr(prefix.size());
    if (!escaped) return list_entry{value, &m, std::string(name)};
    auto unescaped = listing_unescape(name);
    if (!unescaped) return std::nullopt;
    return list_entry{value, &m, std::move(*unescaped)};
}

// The byte-order mark that some editors put at the start of a UTF-8 text.
constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

// Verifies every line of the listings: exit status 0 when each file still has its checksum, else 1.  A line that
// is not a listing line, a list without any listing line, a checksum that differs and a file that cannot be read
// are each reported, and counted apart: one line on standard error for each, and a count at the end only where
// it adds to them (several lines or files, or checksums that differ, which standard output shows).  A line that
// names "-" checks standard input, as the listing of `brodix crc -` means.
int check_lists(session &s, const std::vector<std::string> &lists) {
    int checked = 0, mismatched = 0, unreadable = 0, malformed = 0, empty_lists = 0;
    std::set<std::string> unreadable_names;        // reported once, however many lines name them
    std::unique_ptr<stdin_source> standard_input;  // made when a line names it
    bool stdin_is_a_list = false;
    for (const std::string &list_name : lists) stdin_is_a_list = stdin_is_a_list || list_name == "-";
    for (const std::string &list_name : lists) {
        input_file list(list_name);
        std::string text;
        char buf[65536];
        for (std::size_t n; (n = list.read(buf, sizeof buf)) != 0;) text.append(buf, n);
        int entries = 0, bad_lines = 0;
        std::size_t start = text.rfind(utf8_bom, 0) == 0 ? utf8_bom.size() : 0;
        for (int line_number = 1; start < text.size(); ++line_number) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string_view line = std::string_view(text).substr(start, end - start);
            start = end + 1;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a list with CRLF line ends
            if (line.empty()) continue;
            const auto entry = parse_listing_line(line);
            if (!entry) {
                ++malformed;
                ++bad_lines;
                flush_stdout();
                print_text(stderr, "brodix: %s line %d is not a line of \"brodix crc\"\n",
                           printable(list.name()).c_str(), line_number);
                continue;
            }
            ++entries;
            if (unreadable_names.count(entry->name) != 0) continue;
            std::optional<std::uint32_t> value;
            if (entry->name != "-") {
                value = file_checksum(s, entry->name, entry->name, *entry->mode);
            } else if (stdin_is_a_list) {
                flush_stdout();
                print_text(stderr, "brodix: cannot checksum -: standard input is read as a list\n");
            } else {
                // Read once for every mode that the lists name: kept by name or in a copy.
                if (!standard_input) standard_input = std::make_unique<stdin_source>(crc_mode_count);
                value = file_checksum(s, standard_input->path(), "-", *entry->mode);
            }
            if (!value) {
                ++unreadable;
                unreadable_names.insert(entry->name);
            } else {
                ++checked;
                if (*value != entry->value) ++mismatched;
            }
            print_text(stdout, "%s: mode %d %s\n", report_name(entry->name).c_str(), entry->mode->mode,
                       !value                   ? "FAILED to read"
                       : *value == entry->value ? "OK"
                                                : "FAILED");
            check_stdout();
        }
        if (entries == 0 && bad_lines == 0) {  // else the lines were reported
            ++empty_lists;
            flush_stdout();
            print_text(stderr, "brodix: %s holds no line of \"brodix crc\"\n", printable(list.name()).c_str());
        }
    }
    flush_stdout();
    if (mismatched != 0)
        print_text(stderr, "brodix: %d of %d %s did not match\n", mismatched, checked,
                   checked == 1 ? "checksum" : "checksums");
    if (unreadable > 1) print_text(stderr, "brodix: %d files could not be read\n", unreadable);
    if (malformed > 1) print_text(stderr, "brodix: %d lines are not lines of \"brodix crc\"\n", malformed);
    return mismatched + unreadable + malformed + empty_lists != 0 ? exit_failure : 0;
}

}  // namespace

int run_crc(const arg_vector &raw, const session_options &options) {
    const cli_args args(raw, {{"mode", true}, {"all", false}, {"value", false}, {"check", false}});
    if (args.has("mode") && args.has("all")) throw usage_error("crc takes --mode or --all, not both");
    if (args.has("check") && (args.has("mode") || args.has("all") || args.has("value")))
        throw usage_error("--check takes the modes from the list: no --mode, --all or --value");
    if (args.operands().empty())
        throw usage_error(args.has("check") ? "crc --check needs a LIST" : "crc needs at least one FILE");
    int mode = 0;
    if (const auto text = args.value("mode")) {
        mode = crc_mode_number(text->c_str());
        if (mode < 0) throw usage_error("--mode must be a number from 0 to 7, not \"" + *text + "\"");
    }

    session s(options);
    if (args.has("check")) return check_lists(s, args.operands());

    int stdin_reads = 0;
    for (const std::string &operand : args.operands())
        if (operand == "-") stdin_reads += args.has("all") ? crc_mode_count : 1;
    stdin_source standard_input(stdin_reads);
    int status = 0;
    for (const std::string &operand : args.operands()) {
        const std::string path = operand == "-" ? standard_input.path() : operand;
        for (const crc_mode &m : crc_modes) {
            if (!args.has("all") && m.mode != mode) continue;
            const auto value = file_checksum(s, path, operand, m);
            if (!value) {
                status = exit_failure;
                break;  // every other mode fails for the same reason
            }
            if (args.has("value"))
                print_text(stdout, "%s\n", value_text(*value, m).c_str());
            else
                print_text(stdout, "%s\n", listing_line(*value, m, operand).c_str());
        }
    }
    finish_stdout();
    return status;
}

}  // namespace brodix
