// The cipher's known-answer vectors (des_kat.inc), parsed into records.  Each section of the text starts with a
// line "[name] ..."; each vector line is KEY PLAINTEXT CIPHERTEXT [IV] in hex, bytes in memory order.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace des_kat {

using bytes = std::vector<std::uint8_t>;

struct vector_record {
    std::string section;  // variable-plaintext, variable-key, sbox, message-ecb, message-cbc
    bytes key;
    bytes plain;
    bytes cipher;
    bytes iv;  // empty unless the section gives one
};

inline bytes from_hex(const std::string &hex) {
    bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

inline const char *text() {
    return
#include "des_kat.inc"
        ;
}

inline std::vector<vector_record> load() {
    std::vector<vector_record> out;
    std::istringstream in(text());
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        std::istringstream fields(line);
        std::string key, plain, cipher, iv;
        fields >> key >> plain >> cipher >> iv;
        out.push_back({section, from_hex(key), from_hex(plain), from_hex(cipher), from_hex(iv)});
    }
    return out;
}

// The vectors of one section.
inline std::vector<vector_record> section(const std::string &name) {
    std::vector<vector_record> out;
    for (auto &v : load())
        if (v.section == name) out.push_back(v);
    return out;
}

}  // namespace des_kat
