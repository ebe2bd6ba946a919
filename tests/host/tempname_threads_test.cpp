// A host thread makes temporary names in another folder while other threads of the host create and open files by
// relative names in the current folder: every file lands where its thread meant it to, because making a name
// never moves the process.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tempname_host.h"

namespace brodix1d::testing {
namespace {

class TempnameThreads : public tempname_host {};

void write_file(const std::filesystem::path &p, const std::string &text) { std::ofstream(p, std::ios::binary) << text; }

// The text of a small file, or "" when it cannot be read.
std::string read_relative(const char *name) {
    std::FILE *f = std::fopen(name, "rb");
    if (f == nullptr) return "";
    char buf[16];
    const std::size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    return std::string(buf, n);
}

TEST_F(TempnameThreads, OtherThreadsKeepTheirCurrentFolder) {
    const std::filesystem::path here = dir_ / "here";
    const std::filesystem::path there = dir_ / "there";
    std::filesystem::create_directories(here);
    std::filesystem::create_directories(there);
    constexpr int workers = 2;
    // A file of the same name in both folders: an open that lands in the other folder reads the other text.
    for (int w = 0; w < workers; ++w) {
        const std::string name = "probe" + std::to_string(w) + ".txt";
        write_file(here / name, "here");
        write_file(there / name, "there");
    }
    std::filesystem::current_path(here);

    constexpr int names = 1000;
    constexpr int max_rounds = 20000;  // each worker's bound, whatever the speed of the name thread
    std::atomic<bool> naming{true};
    std::atomic<int> bad_names{0};
    std::atomic<int> misplaced{0};
    std::atomic<int> misread{0};
    std::atomic<int> rounds{0};

    const std::string there_form = drive_form(there) + "\\TMX";
    std::thread namer([&] {
        for (int i = 0; i < names; ++i) {
            char out[BRODIX1D_LIB_PATH_MAX];
            if (tempname(there.string(), out, 1) != 0 || std::string(out).rfind(there_form, 0) != 0) ++bad_names;
        }
        naming = false;
    });
    std::vector<std::thread> others;
    for (int w = 0; w < workers; ++w) {
        others.emplace_back([&, w] {
            const std::string probe = "probe" + std::to_string(w) + ".txt";
            for (int i = 0; i < max_rounds && (naming || i == 0); ++i) {
                // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal joined to a string.
                std::string name = "w";
                name.append(std::to_string(w)).append("-").append(std::to_string(i)).append(".txt");
                if (std::FILE *f = std::fopen(name.c_str(), "wb")) {
                    std::fputs("x", f);
                    std::fclose(f);
                }
                if (!std::filesystem::exists(here / name) || std::filesystem::exists(there / name)) ++misplaced;
                std::error_code ec;
                std::filesystem::remove(here / name, ec);
                std::filesystem::remove(there / name, ec);
                if (read_relative(probe.c_str()) != "here") ++misread;
                ++rounds;
            }
        });
    }
    namer.join();
    for (std::thread &t : others) t.join();
    std::filesystem::current_path(saved_cwd_);

    EXPECT_EQ(bad_names.load(), 0);
    EXPECT_EQ(misplaced.load(), 0) << "of " << rounds.load() << " files created by relative names";
    EXPECT_EQ(misread.load(), 0) << "of " << rounds.load() << " files opened by relative names";
    EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace brodix1d::testing
