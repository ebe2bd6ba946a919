// The fixtures of the brodix des tests: a scratch folder holding the key of the DES message example in a key
// file of each kind, with no key in the environment, and the same for the tests that run the cipher.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "run_brodix.h"
#include "service_probe.h"
#include "temp_dir.h"

namespace brodix_cli {

// The bytes that `hex` writes, two digits each.
inline std::string bytes(const char *hex) {
    std::string out;
    for (std::size_t i = 0; hex[i] != '\0'; i += 2)
        out += static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16));
    return out;
}

// Standard error without the carriage returns that Windows puts before each line end.
inline std::string lines_of(std::string text) {
    std::erase(text, '\r');
    return text;
}

// The key of the DES message example.
inline const char *const des_key_hex = "0123456789ABCDEF";

// The entries of a folder: more after a run than before is a scratch file that was not removed.
inline std::size_t entries(const std::filesystem::path &dir) {
    std::size_t n = 0;
    for (const auto &e : std::filesystem::directory_iterator(dir)) n += e.exists();
    return n;
}

// Refusals that brodix makes before it asks the module for anything.
class DesRefusal : public ::testing::Test {
protected:
    brodix1d::testing::temp_dir dir;
    std::string hex_key = dir.write("key.hex", "0123456789abcdef\n").string();
    std::string raw_key = dir.write("key.bin", bytes(des_key_hex)).string();
    scoped_env no_env_key{"BRODIX_DES_KEY", std::nullopt};
};

// Everything that runs the cipher.
class Des : public DesRefusal {
protected:
    void SetUp() override { SKIP_UNLESS_BUILT(service::cipher); }
};

}  // namespace brodix_cli
