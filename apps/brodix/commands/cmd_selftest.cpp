// brodix selftest: every command through `lib` on built-in data, one line per check with OK or the difference.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "commands/cli_args.h"
#include "commands/commands.h"
#include "commands/crc_modes.h"
#include "errors.h"
#include "files/files.h"
#include "files/host_path.h"
#include "files/system_names.h"
#include "session/des_lib.h"
#include "session/module_file.h"
#include "session/temp_name.h"
#include "text/hex.h"
#include "text/stdout_check.h"
#include "text/text_output.h"

namespace brodix {
namespace {
namespace fs = std::filesystem;

// The message example of the DES modes of operation: key, the 24-byte text "Now is the time for all ", IV, and
// the ciphertexts of ECB and CBC.
constexpr const char *des_key_hex = "0123456789ABCDEF";
constexpr const char *des_iv_hex = "1234567890ABCDEF";
constexpr const char *des_message = "Now is the time for all ";
constexpr const char *des_ecb_hex = "3FA40E8A984D48156A271787AB8883F9893D51EC4B563B53";
constexpr const char *des_cbc_hex = "E5C7CDDE872BF27C43E934008C389C0F683788499A7C05F6";

// The checks, each a name and a body, run in the order added.  Each prints one line, the name padded to the
// longest name so that the results stand in one column.
class checker {
public:
    // A body returns a text starting with "OK" when all is as expected, else the difference.  A failure thrown by
    // the module call counts as a difference.
    void add(std::string name, std::function<std::string()> body) {
        width_ = std::max(width_, name.size());
        checks_.push_back({std::move(name), std::move(body)});
    }

    // Runs every check; returns the number of differences.
    int run() const {
        int differences = 0;
        for (const auto &[name, body] : checks_) {
            std::string difference;
            try {
                difference = body();
            } catch (const failure &e) {
                difference = e.what();
            }
            const int width = static_cast<int>(width_);
            if (difference.rfind("OK", 0) == 0) {
                print_text(stdout, "%-*s  %s\n", width, name.c_str(), difference.c_str());
            } else {
                ++differences;
                print_text(stdout, "%-*s  FAILED: %s\n", width, name.c_str(), difference.c_str());
            }
            flush_stdout();
        }
        return differences;
    }

private:
    std::vector<std::pair<std::string, std::function<std::string()>>> checks_;
    std::size_t width_ = 0;
};

std::string ok(const std::string &detail) { return detail.empty() ? "OK" : "OK (" + detail + ")"; }

std::string check_crc(session &s, const std::string &path, const crc_mode &m) {
    std::int32_t result = 0;
    std::string name;
    try {
        name = module_name(path);
    } catch (const failure &e) {
        return e.what();
    }
    file_crc_args args{};
    args.path = name.c_str();
    args.mode = static_cast<std::int8_t>(m.mode);
    args.result = &result;
    if (s.call(BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_FILE_CRC, &args) != 0)
        return s.explain("the module refused (4, 125)");
    const int digits = m.width / 4;
    const auto got = static_cast<std::uint32_t>(result);
    if (got != m.check_value) return "expected " + to_hex(m.check_value, digits) + ", got " + to_hex(got, 8);
    return ok(to_hex(got, digits));
}

std::vector<std::uint8_t> bytes_of_hex(const char *hex) { return *parse_hex(hex, std::strlen(hex) / 2); }

std::string check_des(session &s, bool cbc, bool decrypt) {
    const std::vector<std::uint8_t> plain(des_message, des_message + std::strlen(des_message));
    const std::vector<std::uint8_t> cipher = bytes_of_hex(cbc ? des_cbc_hex : des_ecb_hex);
    des_job job;
    const auto key = bytes_of_hex(des_key_hex);
    const auto iv = bytes_of_hex(des_iv_hex);
    std::memcpy(job.key.data(), key.data(), 8);
    if (cbc) std::memcpy(job.iv.data(), iv.data(), 8);
    job.cbc = cbc;
    job.decrypt = decrypt;
    std::vector<std::uint8_t> buf = decrypt ? cipher : plain;
    const std::vector<std::uint8_t> &want = decrypt ? plain : cipher;
    des_through_lib(s, job, buf.data(), static_cast<std::int32_t>(buf.size()));
    if (buf != want) return "expected " + to_hex(want.data(), want.size()) + ", got " + to_hex(buf.data(), buf.size());
    return ok("");
}

// A bare temporary name: "TMX", five characters with a dot as the sixth, nine in all.
bool is_temp_name(const std::string &name) { return name.size() == 9 && name.rfind("TMX", 0) == 0 && name[5] == '.'; }

std::string check_tempname(session &s, const std::string &dir, bool full) {
    const std::string name = temp_name(s, dir, full);
    if (!full) {
        if (!is_temp_name(name)) return "not a temporary name: \"" + name + "\"";
        std::error_code ec;
        if (fs::exists(path_of(dir) / path_of(name), ec)) return name + " exists already in " + dir;
        return ok(name);
    }
    const fs::path shown = path_of(host_path(name));
    std::error_code ec;
    if (!is_temp_name(name_of(shown.filename())) || !fs::equivalent(shown.parent_path(), path_of(dir), ec))
        return "not a temporary name in " + dir + ": \"" + name_of(shown) + "\"";
    if (fs::exists(shown, ec)) return name_of(shown) + " exists already";
    return ok(name_of(shown));
}

std::string check_tempname_env(session &s) {
    const std::string name = temp_name(s, std::nullopt, false);
    if (!is_temp_name(name)) return "not a temporary name: \"" + name + "\"";
    return ok(name);
}

std::string check_module_path(session &s) {
    const std::string answer = host_path(module_file(s));
    std::error_code ec;
    if (!fs::equivalent(path_of(answer), path_of(s.module_path()), ec))
        return "(0, 2) names " + answer + ", but the module loaded is " + s.module_path();
    return ok(answer);
}

std::string check_info(session &s) {
    const lib_info &info = s.info();
    static constexpr std::int32_t words[7] = {1, 5, 1, 3, 1, 4, 0};
    std::string got;
    for (const std::int32_t w : info.info_words) {
        if (!got.empty()) got += ' ';
        got += std::to_string(w);
    }
    if (std::memcmp(info.info_words, words, sizeof words) != 0) return "info_words are " + got + ", not 1 5 1 3 1 4 0";
    if (info.ctx_index < 0 || info.ctx_index > 4) return "ctx_index is " + std::to_string(info.ctx_index);
    if (info.ctx_current == nullptr) return "ctx_current is null";
    const diag_context &ctx = *info.ctx_current;
    if (ctx.err_enable != 1) return "error recording is off in the current context";
    return ok("words " + got + ", context index " + std::to_string(info.ctx_index));
}

}  // namespace

int run_selftest(const arg_vector &raw, const session_options &options) {
    const cli_args args(raw, {});
    if (!args.operands().empty()) throw usage_error("selftest takes no arguments");
    session s(options);
    checker c;
    print_text(stdout, "module %s\n", s.module_path().c_str());

    c.add("information block (0, 17)", [&] { return check_info(s); });
    c.add("module path (0, 2)", [&] { return check_module_path(s); });

    // brodix's own temporary folder holds the check file; when it cannot be had, the checks that need it say why
    // and the others still run.
    std::string folder;
    std::string no_folder;
    std::unique_ptr<scratch_file> digits;
    try {
        folder = temp_folder();
        digits = std::make_unique<scratch_file>(folder, "the check file");
        digits->write("123456789", 9);
        digits->close();
    } catch (const failure &e) {
        no_folder = e.what();
        digits.reset();
    }
    for (const crc_mode &m : crc_modes)
        c.add("crc mode " + std::to_string(m.mode) + " " + m.label,
              [&] { return digits ? check_crc(s, digits->path(), m) : no_folder; });

    for (const bool cbc : {false, true})
        for (const bool decrypt : {false, true})
            c.add(std::string("des ") + (cbc ? "CBC " : "ECB ") + (decrypt ? "decrypt" : "encrypt") + " message",
                  [&s, cbc, decrypt] { return check_des(s, cbc, decrypt); });

    c.add("tempname (4, 127)", [&] { return folder.empty() ? no_folder : check_tempname(s, folder, false); });
    c.add("tempname (4, 127) full", [&] { return folder.empty() ? no_folder : check_tempname(s, folder, true); });
    c.add("tempname (4, 128)", [&] { return check_tempname_env(s); });

    const int differences = c.run();
    if (differences != 0) {
        print_text(stdout, "selftest: %d check(s) FAILED\n", differences);
        flush_stdout();
        return exit_failure;
    }
    print_text(stdout, "selftest: all checks OK\n");
    flush_stdout();
    return 0;
}

}  // namespace brodix
