// brodix crc end to end: every mode, standard input, several files, a missing file.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_brodix.h"
#include "service_probe.h"
#include "temp_dir.h"

namespace {

using brodix1d::testing::temp_dir;
using brodix_cli::run_brodix;
using brodix_cli::service;

// The checksum lines of the nine digits "123456789" in the eight modes.
const char *const digit_lines[8] = {
    "31C3      mode 0  CRC-16/XMODEM                ",  //
    "89A1897F  mode 1  32-bit, msb first, plain     ",  //
    "906E      mode 2  CRC-16/IBM-SDLC              ",  //
    "BD06D8DA  mode 3  32-bit, lsb first, inverted  ",  //
    "2189      mode 4  CRC-16/KERMIT                ",  //
    "2DFD2D88  mode 5  32-bit, lsb first, plain     ",  //
    "D64E      mode 6  CRC-16/GENIBUS               ",  //
    "C30E5676  mode 7  32-bit, msb first, inverted  ",  //
};

std::string all_digit_lines(const std::string &name) {
    std::string out;
    for (const char *line : digit_lines) out += line + name + "\n";
    return out;
}

TEST(Crc, EveryModeGivesItsCheckValue) {
    SKIP_UNLESS_BUILT(service::file_crc);
    temp_dir dir;
    const std::string f = dir.write("digits", "123456789").string();
    EXPECT_EQ(run_brodix({"crc", "--all", f}).out, all_digit_lines(f));
    for (int mode = 0; mode < 8; ++mode) {
        const auto r = run_brodix({"crc", "--mode", std::to_string(mode), f});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, digit_lines[mode] + f + "\n");
    }
}

TEST(Crc, ModeZeroIsTheDefault) {
    SKIP_UNLESS_BUILT(service::file_crc);
    temp_dir dir;
    const std::string f = dir.write("digits", "123456789").string();
    EXPECT_EQ(run_brodix({"crc", f}).out, digit_lines[0] + f + "\n");
}

TEST(Crc, StandardInputIsReadAndItsScratchFileRemoved) {
    SKIP_UNLESS_BUILT(service::file_crc);
    temp_dir tmp;
    brodix_cli::scoped_env tmpdir("TMPDIR", tmp.path().string());
    brodix_cli::scoped_env tmpvar("TMP", tmp.path().string());
    const auto r = run_brodix({"crc", "--all", "-"}, "123456789");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, all_digit_lines("-"));
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

TEST(Crc, EmptyFileChecksumsToZero) {
    SKIP_UNLESS_BUILT(service::file_crc);
    temp_dir dir;
    const std::string f = dir.write("empty", "").string();
    const auto r = run_brodix({"crc", "--mode", "7", f});
    EXPECT_EQ(r.out.substr(0, 10), "00000000  ");
}

TEST(Crc, SeveralFilesInOrderAndAMissingOneStops) {
    SKIP_UNLESS_BUILT(service::file_crc);
    temp_dir dir;
    const std::string a = dir.write("a", "123456789").string();
    const std::string missing = (dir / "missing").string();
    const auto r = run_brodix({"crc", a, missing, a});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, digit_lines[0] + a + "\n");
    EXPECT_EQ(brodix_cli::line_count(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("cannot checksum " + missing + " in mode 0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("A0004:0125 point 1 (file_crc: the file cannot be opened)"), std::string::npos) << r.err;
}

TEST(Crc, TraceAddsTheLastFunctionTag) {
    SKIP_UNLESS_BUILT(service::file_crc);
    temp_dir dir;
    const auto r = run_brodix({"--trace", "crc", (dir / "missing").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("last function tag A0004:0125 (file_crc)"), std::string::npos) << r.err;
}

}  // namespace
