// The manual page says what --help says: every option of every command, each command's section, and the mode
// table of crc row by row.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "run_brodix.h"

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

}  // namespace
