/*
 * Writes line ends and other special characters as backslash escapes. printable covers all ASCII
 * control characters and has no inverse here. listing_escape and listing_unescape are a pair, and
 * needs_listing_escape tells whether a name calls for the first.
 */
#include "text/text_escape.h"

namespace brodix {

std::string printable(std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
#if defined(_WIN32)
    // A text without control characters keeps its single backslashes, as in a Windows path. Once
    // one character must be escaped, every backslash is doubled, so that a real backslash before
    // an n cannot be read as a line end.
    bool double_backslash = false;
    for (const char ch : text)
        double_backslash = double_backslash || static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F;
#else
    const bool double_backslash = true;
#endif
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\\' && double_backslash) {
            out += "\\\\";
        } else if (c >= 0x20 && c != 0x7F) {
            // Bytes from 0x80 up also pass unchanged, so UTF-8 sequences stay whole.
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            // For 0x1B the high half gives 1 and the low half B, hence \x1B.
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

bool needs_listing_escape(std::string_view name) {
#if defined(_WIN32)
    // The backslash separates folders on Windows, whose names hold no line ends: a name is escaped only for
    // those (it then has its backslashes doubled too, and reads back the same).
    return name.find_first_of("\n\r") != std::string_view::npos;
#else
    return name.find_first_of("\\\n\r") != std::string_view::npos;
#endif
}

std::string listing_escape(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 8);
    for (const char c : name) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::optional<std::string> listing_unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash at the very end has nothing to escape and makes the whole text invalid, as
        // an unknown letter does below.
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

}  // namespace brodix
