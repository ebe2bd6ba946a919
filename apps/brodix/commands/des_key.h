// Where the DES key comes from: a key file, or the environment variable BRODIX_DES_KEY.  A key is never
// taken from the command line itself, where other users of the machine could read it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace brodix {

using des_block = std::array<std::uint8_t, 8>;

inline constexpr const char *des_key_variable = "BRODIX_DES_KEY";

// A key file holds either exactly 8 bytes, taken as the raw key, or 16 hex digits, optionally surrounded by
// white space (a line end, for example).  Throws failure for a missing or unreadable file, and usage_error for
// any other content (a bad key is a bad argument, as a bad --iv is).
des_block read_key_file(const std::string &path);

// The key in BRODIX_DES_KEY (16 hex digits), or nullopt when the variable is not set; throws usage_error when it
// is set to anything else.
std::optional<des_block> key_from_environment();

// 16 hex digits to a block; throws usage_error naming `what` otherwise.
des_block parse_block(const std::string &hex, const std::string &what);

}  // namespace brodix
