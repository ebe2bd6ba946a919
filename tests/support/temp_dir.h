// A fresh temporary folder for one test, removed with everything in it when the test ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

namespace brodix1d::testing {

class temp_dir {
public:
    temp_dir() {
        static std::atomic<unsigned> serial{0};
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            path_ = base / ("brodix1d-test-" + std::to_string(process_tag()) + "-" + std::to_string(serial++));
            if (std::filesystem::create_directory(path_)) break;
        }
    }
    temp_dir(const temp_dir &) = delete;
    temp_dir &operator=(const temp_dir &) = delete;
    ~temp_dir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    // Makes a folder inside this one whose path is longer than 300 bytes (three levels of 100-byte names) and
    // returns it: a working folder longer than a path buffer of 260 bytes.
    std::filesystem::path make_deep_folder() const {
        std::filesystem::path deep = path_;
        for (char c : {'a', 'b', 'c'}) deep /= std::string(100, c);
        std::filesystem::create_directories(deep);
        return deep;
    }

    // Writes `bytes` into the file `name` inside the folder and returns its path.
    std::filesystem::path write(std::string_view name, std::string_view bytes) const {
        const auto p = path_ / name;
        std::ofstream out(p, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }

private:
    static unsigned process_tag() {
        static const unsigned tag = std::random_device{}();
        return tag;
    }
    std::filesystem::path path_;
};

// Reads a whole file as bytes, in large reads (the tests read files of many mebibytes, and they are built without
// optimisation, where a character at a time through an iterator is slow).
inline std::string read_file(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::string out;
    std::string chunk(std::size_t{1} << 20, '\0');
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0)
        out.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    return out;
}

}  // namespace brodix1d::testing
