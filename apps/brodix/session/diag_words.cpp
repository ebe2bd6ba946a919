/*
 * Turns the module's error records into readable text by searching two fixed tables, one from tag
 * to function name and one from tag and point to meaning. describe_errors() walks the context's
 * error slots and hands each used one to describe_error(), which makes both lookups and joins the
 * results. Unknown tags and points are not failures: the lookups return empty text and the caller
 * words the gap.
 */
#include "session/diag_words.h"

#include <cstring>
#include <string_view>

namespace brodix::diag {
namespace {

// One tag and its function. Tags may share a function, as A0003:0039 and A0003:0040 do, but a tag
// should be listed once, because the search stops at the first match.
struct tag_name {
    const char *tag;
    const char *function;
};

// Every tag that the module writes, on entry or with an error.
constexpr tag_name tag_names[] = {
    {"A0001:0010", "drive_of_spec"}, {"A0001:0020", "drive_of_letter"}, {"A0001:0021", "drive_number"},
    {"A0002:0168", "crc16_msb"},     {"A0002:0169", "crc32_msb"},       {"A0002:0170", "crc16_lsb_inv"},
    {"A0002:0171", "crc16_lsb"},     {"A0002:0172", "crc32_lsb_inv"},   {"A0002:0173", "crc32_lsb"},
    {"A0003:0037", "drive_count"},   {"A0003:0038", "drive_of_path"},   {"A0003:0039", "copy_append"},
    {"A0003:0040", "copy_append"},   {"A0003:0043", "trailing_sep"},    {"A0003:0044", "chdrive_dir"},
    {"A0003:0046", "chdir_path"},    {"A0003:0047", "get_cwd"},         {"A0003:0286", "is_odd"},
    {"A0004:0110", "crc16_msb_inv"}, {"A0004:0111", "crc32_msb_inv"},   {"A0004:0125", "file_crc"},
    {"A0004:0127", "tempname"},      {"A0004:0128", "tempname_env"},    {"A0004:0130", "set_drive_dir"},
    {"A0004:0131", "drive_curdir"},  {"A0004:0132", "drive_cwd"},       {"A0000:0000", "lib"},
    {"A0000:0001", "handshake"},     {"A0000:0002", "module name"},     {"A0000:32768", "cipher"},
};

// Point numbers start again for each tag, so only the pair identifies an error: point 1 is a null
// request under A0000:0000 but a file that cannot be opened under A0004:0125.
struct point_meaning {
    const char *tag;
    int point;
    const char *meaning;
};

// Every error point that the module records.
constexpr point_meaning point_meanings[] = {
    {"A0000:0000", 1, "no request (a null pointer)"},
    {"A0000:0001", 1, "no argument (a null pointer)"},
    {"A0000:0002", 1, "no buffer for the name (a null pointer)"},
    {"A0000:0002", 2, "the module's name does not fit the buffer or has no form in the system code page"},
    {"A0000:32768", 1, "no argument record (a null pointer)"},
    {"A0000:32768", 2, "no key (a null pointer)"},
    {"A0000:32768", 3, "no buffer for the blocks (a null pointer)"},
    {"A0000:32768", 4, "no initial vector for CBC (a null pointer)"},
    {"A0003:0038", 1, "the full path cannot be formed"},
    {"A0003:0040", 1, "no source text"},
    {"A0003:0040", 2, "no suffix"},
    {"A0003:0040", 3, "empty source text"},
    {"A0003:0044", 1, "drive number out of range (no such drive)"},
    {"A0003:0044", 2, "the directory cannot be changed"},
    {"A0003:0046", 1, "the full path cannot be formed"},
    {"A0003:0046", 2, "the path names no valid drive"},
    {"A0003:0047", 1, "the current directory cannot be read"},
    {"A0004:0125", 1, "the file cannot be opened"},
    {"A0004:0125", 2, "the checksum calculation failed"},
    {"A0004:0125", 3, "no argument record (a null pointer)"},
    {"A0004:0125", 4, "no place for the result (a null pointer)"},
    {"A0004:0127", 1, "the current directory cannot be saved"},
    {"A0004:0127", 2, "the directory of the target's drive cannot be saved (or the directory has no drive)"},
    {"A0004:0127", 3, "the target directory cannot be entered"},
    {"A0004:0127", 4, "no free temporary name is left in the directory"},
    {"A0004:0127", 5, "the full path of the name cannot be formed"},
    {"A0004:0127", 6, "the previous current directory cannot be restored"},
    {"A0004:0127", 7, "the directory of the target's drive cannot be restored"},
    {"A0004:0127", 8, "no argument record (a null pointer)"},
    {"A0004:0127", 9, "no buffer for the name (a null pointer)"},
    {"A0004:0128", 1, "the current directory cannot be read (neither TMP nor TEMP is set)"},
    {"A0004:0128", 2, "no temporary name could be made in the chosen directory"},
    {"A0004:0128", 3, "no argument record (a null pointer)"},
    {"A0004:0128", 4, "no buffer for the name (a null pointer)"},
    {"A0004:0130", 1, "the current directory cannot be saved"},
    {"A0004:0130", 2, "the directory cannot be entered"},
    {"A0004:0130", 3, "the saved directory cannot be entered again"},
    {"A0004:0131", 1, "the drive's current directory cannot be read"},
    {"A0004:0132", 1, "the drive's current directory cannot be read"},
};

}  // namespace

// Compares the whole text, so the tag must be terminated and not null; "A0004:125" does not find
// "A0004:0125".
std::string function_of_tag(const char *tag) {
    for (const tag_name &t : tag_names)
        if (std::strcmp(t.tag, tag) == 0) return t.function;
    return {};
}

std::string meaning_of_point(const char *tag, int point) {
    // The number is tested first, so strings are compared only for entries with the right point.
    for (const point_meaning &m : point_meanings)
        if (m.point == point && std::strcmp(m.tag, tag) == 0) return m.meaning;
    return {};
}

std::string describe_error(const char *tag, int point) {
    std::string out = std::string(tag) + " point " + std::to_string(point);
    const std::string function = function_of_tag(tag);
    const std::string meaning = meaning_of_point(tag, point);
    // A known tag with an unlisted point still gives its function: A0002:0168 with point 1 reads
    // "A0002:0168 point 1 (crc16_msb)". Only when both lookups come back empty is the record
    // called unknown.
    if (function.empty() && meaning.empty()) return out + " (unknown to this brodix)";
    // The fallback serves a tag that has a meaning but no name; the present tables hold none, so
    // it matters only if a point is added without its tag.
    out += " (" + (function.empty() ? std::string("unknown function") : function);
    if (!meaning.empty()) out += ": " + meaning;
    return out + ")";
}

std::string describe_errors(const diag_context &ctx) {
    std::string out;
    for (int i = 0; i < 5; ++i) {
        // A gap does not end the walk: with slots 0 and 2 used, both are described, in slot order.
        if (ctx.err_used[i] != 1) continue;
        // One byte longer than the recorded tag and zero-filled, so the copy is terminated even
        // when the tag fills its field; the lookups' strcmp needs that.
        char tag[sizeof ctx.err_tag[i] + 1] = {};
        std::memcpy(tag, ctx.err_tag[i], sizeof ctx.err_tag[i]);
        if (!out.empty()) out += "; ";
        out += describe_error(tag, ctx.err_point[i]);
    }
    return out;
}

}  // namespace brodix::diag
