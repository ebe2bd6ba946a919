// Names in brodix's output.  In messages every control character is shown escaped, so that a file name can
// neither move the terminal's cursor nor forge a line, and a backslash is doubled as in a listing, so that two
// names never read the same (a name holding a line feed and one holding a backslash and an n).  In checksum listings a
// name with a line end or a backslash is written escaped (\n, \r, \\) on a line that starts with a backslash, as the
// usual checksum tools do, and read back the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brodix {

// The text with each control character (below 0x20, and 0x7F) as \n, \r, \t or \xHH and a backslash as \\.
// On Windows, where the backslash separates folders, it is doubled only in a text that has anything else to
// escape, as in a listing.
std::string printable(std::string_view text);

// Whether a name must be escaped in a listing line: it holds a line end, or (not on Windows, where it
// separates folders) a backslash.
bool needs_listing_escape(std::string_view name);

// The name with \, line feed and carriage return as \\, \n and \r.
std::string listing_escape(std::string_view name);

// The inverse of listing_escape(); nullopt for any other backslash sequence.
std::optional<std::string> listing_unescape(std::string_view text);

}  // namespace brodix
