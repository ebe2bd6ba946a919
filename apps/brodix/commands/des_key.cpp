#include "commands/des_key.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "errors.h"
#include "files/files.h"
#include "files/wipe.h"
#include "text/hex.h"

namespace brodix {
namespace {

std::optional<des_block> block_of_hex(std::string_view text) {
    auto bytes = parse_hex(text, 8);
    if (!bytes) return std::nullopt;
    des_block b{};
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = (*bytes)[i];
    wipe(bytes->data(), bytes->size());
    return b;
}

std::string_view trim(std::string_view s) {
    const char *space = " \t\r\n\f\v";
    const std::size_t first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

}  // namespace

des_block read_key_file(const std::string &path) {
    input_file in(path);
    // A key file is tiny: read one byte more than the longest accepted form (16 digits and some white space).
    char buf[64];
    const wipe_on_exit<char[64]> wipe_buf(buf);
    std::setvbuf(in.stream(), nullptr, _IONBF, 0);  // no copy of the key in a stream's buffer
    const std::size_t n = in.read(buf, sizeof buf);
    if (n == 8) {
        des_block b{};
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(buf[i]);
        return b;
    }
    if (n < sizeof buf) {
        // Hex digits, also after the byte-order mark that some editors put at the start of a UTF-8 text.
        std::string_view text(buf, n);
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.remove_prefix(3);
        if (const auto b = block_of_hex(trim(text))) return *b;
    }
    throw usage_error("the key file " + path + " holds neither 8 raw bytes nor 16 hex digits");
}

std::optional<des_block> key_from_environment() {
    const char *text = std::getenv(des_key_variable);
    if (text == nullptr) return std::nullopt;
    if (const auto b = block_of_hex(trim(text))) return *b;
    throw usage_error(std::string(des_key_variable) + " holds no key: 16 hex digits expected");
}

des_block parse_block(const std::string &hex, const std::string &what) {
    if (const auto b = block_of_hex(hex)) return *b;
    throw usage_error(what + " must be 16 hex digits");
}

}  // namespace brodix
