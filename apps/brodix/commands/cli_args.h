// Command-line options of one command: "--name", "--name VALUE" or "--name=VALUE" (or "-x" for an option that
// has a short letter), operands in between, "--" ends the options and "-" is an operand (standard input or
// output).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brodix {

struct option_spec {
    const char *name;  // without the leading "--"
    bool takes_value;
    char letter = 0;  // the short form "-x", when the option has one
};

class cli_args {
public:
    // Parses args against the options allowed; throws usage_error for an unknown option or a missing value.
    cli_args(const std::vector<std::string> &args, const std::vector<option_spec> &allowed);

    bool has(const std::string &name) const { return values_.count(name) != 0; }
    std::optional<std::string> value(const std::string &name) const;
    const std::vector<std::string> &operands() const { return operands_; }

private:
    std::map<std::string, std::string> values_;
    std::vector<std::string> operands_;
};

}  // namespace brodix
