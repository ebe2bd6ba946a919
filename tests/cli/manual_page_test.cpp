// The manual page says what --help says: every option of every command, each command's section, and the mode
// table of crc row by row; and it renders at 80 columns without a warning.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "run_brodix.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

using brodix_cli::run_brodix;

// The page as text: roff's escaped minus "\-" as a plain "-".
std::string manual_text() {
    std::ifstream in(BRODIX_MANUAL_PAGE, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '-') continue;
        out += text[i];
    }
    return out;
}

std::set<std::string> options_in(const std::string &text) {
    std::set<std::string> out;
    const std::regex option("--[a-z][a-z-]*");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

std::string squeeze_spaces(const std::string &line) {
    std::string out;
    for (const char c : line) {
        const char d = c == '\t' ? ' ' : c;
        if (d == ' ' && !out.empty() && out.back() == ' ') continue;
        out += d;
    }
    return out;
}

TEST(ManualPage, HasEveryOptionAndCommandOfTheHelp) {
    const std::string page = manual_text();
    ASSERT_FALSE(page.empty()) << BRODIX_MANUAL_PAGE;
    for (const auto &option : options_in(run_brodix({"--help"}).out))
        EXPECT_NE(page.find(option), std::string::npos) << option;
    for (const char *command : {"crc", "des", "tempname", "info", "path", "selftest"}) {
        const std::string help = run_brodix({command, "--help"}).out;
        EXPECT_TRUE(page.find(std::string(".SS ") + command) != std::string::npos ||
                    page.find(std::string(".SS \"") + command) != std::string::npos)
            << command;
        // The synopsis of the page repeats the usage line of the help.
        const std::string usage = help.substr(0, help.find('\n'));
        EXPECT_NE(page.find(usage.substr(std::string("usage: brodix ").size())), std::string::npos) << usage;
        for (const auto &option : options_in(help))
            EXPECT_NE(page.find(option), std::string::npos) << command << " " << option;
    }
}

TEST(ManualPage, ModeTableEqualsTheHelp) {
    const std::string page = manual_text();
    std::istringstream help(run_brodix({"crc", "--help"}).out);
    int rows = 0;
    for (std::string line; std::getline(help, line);) {
        if (!std::regex_match(line, std::regex("  [0-7]     (16|32) .*"))) continue;
        ++rows;
        const std::string row = squeeze_spaces(line.substr(2));
        bool found = false;
        std::istringstream lines(page);
        for (std::string p; std::getline(lines, p);) found = found || squeeze_spaces(p) == row;
        EXPECT_TRUE(found) << row;
    }
    EXPECT_EQ(rows, 8);
}

#if !defined(_WIN32)
// As `MANWIDTH=80 man brodix` shows it: the tables through tbl, every warning on, plain text.  No warning (a
// table or a heading wider than the line), and no line longer than 80 characters.
TEST(ManualPage, RendersAt80ColumnsWithoutAWarning) {
    const char *const groff = "/usr/bin/groff";
    if (::access(groff, X_OK) != 0) GTEST_SKIP() << "groff is not installed";
    const auto r =
        brodix_cli::run_program({groff, "-t", "-man", "-Tutf8", "-rLL=80n", "-ww", "-P-cbou", BRODIX_MANUAL_PAGE});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::istringstream lines(r.out);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        std::size_t characters = 0;  // UTF-8: the bytes that start a character
        for (const char c : line) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        EXPECT_LE(characters, 80u) << line;
    }
    EXPECT_GT(count, 100);
}
#endif

}  // namespace
