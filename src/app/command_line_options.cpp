#include "app/command_line_options.h"

#include "platform/host/command_line.h"

namespace {

enum Option : std::size_t {
    kDrive,
    kPath,
    kDosboxConf,
    kScreenDump,
    kShow,
    kQuiet,
    kHelp,
    kVersion,
};

const std::vector<OptionRule>& OptionRules() {
    static const std::vector<OptionRule> rules = {
        {"drive", OptionValue::kRequired},       {"path", OptionValue::kRequired},
        {"dosbox-conf", OptionValue::kRequired}, {"screen-dump", OptionValue::kRequired},
        {"show", OptionValue::kOptional},        {"quiet", OptionValue::kNone},
        {"help", OptionValue::kNone, 'h'},       {"version", OptionValue::kNone},
    };
    return rules;
}

std::string MissingValue(std::size_t rule) {
    switch (rule) {
        case kDrive:
            return "--drive needs L=DIR";
        case kPath:
            return "--path needs a list of DOS directories";
        case kDosboxConf:
            return "--dosbox-conf needs a file";
        default:
            return "--screen-dump needs a file";
    }
}

std::string Candidates(const std::string& written) {
    const std::string prefix = written.substr(2);
    std::string names;
    for (const OptionRule& rule : OptionRules()) {
        if (rule.name.rfind(prefix, 0) == 0) {
            names += (names.empty() ? "--" : ", --") + rule.name;
        }
    }
    return names;
}

std::string ErrorText(const ParsedCommandLine& parsed) {
    const std::string& written = parsed.wrong_argument;
    switch (parsed.error) {
        case CommandLineError::kAmbiguous:
            return "option '" + written + "' is ambiguous: " + Candidates(written);
        case CommandLineError::kMissingValue:
            return MissingValue(parsed.wrong_rule);
        case CommandLineError::kUnexpectedValue:
            return "--" + OptionRules()[parsed.wrong_rule].name + " takes no value";
        default:
            return "unknown option '" + written + "'";
    }
}

// False, with the reason, for a value that the option does not take.
bool TakeOption(CommandLineChoices& choices, const GivenOption& given) {
    switch (given.rule) {
        case kDrive:
            choices.drive_mappings.push_back(given.value);
            break;
        case kPath:
            choices.path_given = true;
            choices.path = given.value;
            break;
        case kDosboxConf:
            choices.configuration_files.push_back(given.value);
            break;
        case kScreenDump:
            choices.screen_dump_file = given.value;
            break;
        case kShow:
            if (given.has_value && given.value != "json") {
                choices.usage_error =
                    "--show takes no value or =json: '--show=" + given.value + "'";
                return false;
            }
            choices.show = given.has_value ? ShowMode::kJson : ShowMode::kText;
            break;
        case kQuiet:
            choices.quiet = true;
            break;
        case kHelp:
            choices.show_help = true;
            break;
        default:
            choices.show_version = true;
            break;
    }
    return true;
}

}  // namespace

CommandLineChoices ParseCommandLineChoices(const std::vector<std::string>& arguments) {
    const ParsedCommandLine parsed = ParseCommandLine(arguments, OptionRules());
    CommandLineChoices choices;
    for (const GivenOption& given : parsed.options) {
        if (!TakeOption(choices, given)) {
            return choices;
        }
    }
    if (parsed.error != CommandLineError::kNone) {
        choices.usage_error = ErrorText(parsed);
    } else if (!parsed.operands.empty()) {
        choices.usage_error = "unexpected argument '" + parsed.operands.front() + "'";
    }
    return choices;
}
