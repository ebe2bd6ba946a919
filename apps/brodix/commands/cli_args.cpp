/*
 * Sorts a command's arguments in one pass from left to right: options go into a map under their
 * long name, everything else into the operands in the order given. A command builds the object
 * once and then queries it, so a wrong option is reported by an exception before the command does
 * any work.
 */
#include "commands/cli_args.h"

#include "errors.h"

namespace brodix {

cli_args::cli_args(const std::vector<std::string> &args, const std::vector<option_spec> &allowed) {
    bool options_done = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // The size test makes "-" and an empty argument operands.
        if (options_done || a.size() < 2 || a[0] != '-') {
            operands_.push_back(a);
            continue;
        }
        if (a == "--") {
            options_done = true;
            continue;
        }
        const option_spec *spec = nullptr;
        std::size_t eq = std::string::npos;
        if (a.rfind("--", 0) == 0) {
            // Only the first '=' splits: "--iv=a=b" gives the name "iv" and the value "a=b".
            eq = a.find('=');
            const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            for (const option_spec &s : allowed)
                if (name == s.name) spec = &s;
            if (spec == nullptr) throw usage_error("unknown option --" + name);
        } else {
            for (const option_spec &s : allowed)
                if (a.size() == 2 && s.letter != 0 && a[1] == s.letter) spec = &s;
            if (spec == nullptr) throw usage_error("unknown option " + a);
        }
        const std::string name = spec->name;
        // Both spellings share the long name, so a short form followed by its long form is also a
        // repeat.
        if (values_.count(name) != 0) throw usage_error("option --" + name + " given twice");
        if (!spec->takes_value) {
            if (eq != std::string::npos) throw usage_error("option --" + name + " takes no value");
            values_[name] = "";
        } else if (eq != std::string::npos) {
            values_[name] = a.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken even when it starts with a dash: "--iv --cbc" stores
            // "--cbc" as the value.
            values_[name] = args[++i];
        } else {
            throw usage_error("option --" + name + " needs a value");
        }
    }
}

std::optional<std::string> cli_args::value(const std::string &name) const {
    const auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

}  // namespace brodix
