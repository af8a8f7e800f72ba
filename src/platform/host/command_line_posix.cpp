#include <getopt.h>

#include <string_view>

#include "platform/host/command_line.h"

namespace {

// Long options answer with their index above every byte, so that they never meet a short one.
constexpr int kLongBase = 256;

std::string ShortOptionText(std::span<const OptionRule> rules) {
    std::string text = ":";  // a missing value answers ':' rather than '?'
    for (const OptionRule& rule : rules) {
        if (rule.short_name == 0) {
            continue;
        }
        text += rule.short_name;
        if (rule.value != OptionValue::kNone) {
            text += rule.value == OptionValue::kRequired ? ":" : "::";
        }
    }
    return text;
}

std::vector<option> LongOptions(std::span<const OptionRule> rules) {
    std::vector<option> options(rules.size() + 1);  // the last all null: the end of the list
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const int has_arg = rules[i].value == OptionValue::kNone       ? no_argument
                            : rules[i].value == OptionValue::kRequired ? required_argument
                                                                       : optional_argument;
        options[i] = {rules[i].name, has_arg, nullptr, kLongBase + static_cast<int>(i)};
    }
    return options;
}

// The rule of an answer of getopt_long: a long option's index, or the rule of a short letter.
std::size_t RuleOf(std::span<const OptionRule> rules, int answer) {
    if (answer >= kLongBase) {
        return static_cast<std::size_t>(answer - kLongBase);
    }
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (rules[i].short_name != 0 && rules[i].short_name == answer) {
            return i;
        }
    }
    return rules.size();
}

// getopt_long answers '?' alike for an unknown name and for a prefix of several.
CommandLineError UnknownOrAmbiguous(std::span<const OptionRule> rules, const std::string& text) {
    if (text.rfind("--", 0) != 0) {
        return CommandLineError::kUnknown;
    }
    const std::string prefix = text.substr(2, text.find('=') - 2);
    int matches = 0;
    for (const OptionRule& rule : rules) {
        if (rule.name == prefix) {
            return CommandLineError::kUnknown;
        }
        matches += std::string_view(rule.name).starts_with(prefix) ? 1 : 0;
    }
    return matches > 1 ? CommandLineError::kAmbiguous : CommandLineError::kUnknown;
}

void RecordError(ParsedCommandLine& parsed, std::span<const OptionRule> rules, int answer,
                 const std::string& argument) {
    parsed.wrong_argument = argument.substr(0, argument.find('='));
    if (optopt != 0 && RuleOf(rules, optopt) < rules.size()) {
        parsed.wrong_rule = RuleOf(rules, optopt);
        parsed.error =
            answer == ':' ? CommandLineError::kMissingValue : CommandLineError::kUnexpectedValue;
        return;
    }
    if (optopt != 0) {
        parsed.wrong_argument = std::string("-") + static_cast<char>(optopt);
    }
    parsed.error = UnknownOrAmbiguous(rules, parsed.wrong_argument);
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                                   std::span<const OptionRule> rules) {
    // getopt_long moves the pointers of argv about, and never writes the texts they point to.
    char program[] = "kelconf";
    std::vector<char*> argv(arguments.size() + 2);  // ends in a null pointer
    argv[0] = program;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        argv[i + 1] = const_cast<char*>(arguments[i].c_str());
    }
    const int argc = static_cast<int>(arguments.size() + 1);
    const std::string short_options = ShortOptionText(rules);
    const std::vector<option> long_options = LongOptions(rules);

    ParsedCommandLine parsed;
    parsed.options.reserve(arguments.size());
    optind = 0;  // a fresh start of the parser's state, as for a new program
    opterr = 0;
    for (;;) {
        const int before = optind == 0 ? 1 : optind;
        const int answer =
            getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(), nullptr);
        if (answer == -1) {
            break;
        }
        if (answer == '?' || answer == ':') {
            const int at = optind > before ? optind - 1 : before;
            RecordError(parsed, rules, answer, at < argc ? argv[static_cast<std::size_t>(at)] : "");
            return parsed;
        }
        parsed.options.push_back(
            {RuleOf(rules, answer), optarg != nullptr, optarg != nullptr ? optarg : ""});
    }
    for (int i = optind; i < argc; ++i) {
        parsed.operands.emplace_back(argv[static_cast<std::size_t>(i)]);
    }
    return parsed;
}

HostConventions ConventionsOfThisHost() {
    return HostConventions::kPosix;
}
