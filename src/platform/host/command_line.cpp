/*
 * Sorts a list of arguments into operands and options, each option with the index of its rule and
 * any value. One index walks the list; the two option takers receive it by reference and move it
 * on when the value is the next argument. The first error ends the walk, and the result then holds
 * that error beside what was taken before it. The list must start after the program name, which
 * would otherwise be taken as an operand.
 */
#include "platform/host/command_line.h"

#include <string_view>

// The rules of GNU getopt_long, whatever the C runtime's own getopt does: options and
// operands in any order, long names shortened to any unambiguous prefix.

namespace {

// The rule index means something only when error is kNone: for an ambiguous name it is merely the
// last option that matched.
struct LongMatch {
    std::size_t rule = 0;
    CommandLineError error = CommandLineError::kNone;
};

// An exact name wins; otherwise a prefix must name one option only.
LongMatch MatchLongName(std::span<const OptionRule> rules, std::string_view name) {
    LongMatch match{rules.size(), CommandLineError::kUnknown};
    int prefixed = 0;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        // Returned at once, whatever prefixes were counted before: with options show and show-all,
        // --show gives show, --show-a gives show-all and --sh is ambiguous.
        if (rules[i].name == name) {
            return {i, CommandLineError::kNone};
        }
        if (std::string_view(rules[i].name).starts_with(name)) {  // "--=x": every name
            match.rule = i;
            ++prefixed;
        }
    }
    if (prefixed == 1) {
        match.error = CommandLineError::kNone;
    } else if (prefixed > 1) {
        match.error = CommandLineError::kAmbiguous;
    }
    return match;
}

// An unknown or ambiguous name leaves wrong_rule at 0, which is also the index of the first rule,
// so read it only with the errors about values.
void Refuse(ParsedCommandLine& parsed, CommandLineError error, std::string argument,
            std::size_t rule = 0) {
    parsed.error = error;
    parsed.wrong_argument = std::move(argument);
    parsed.wrong_rule = rule;
}

// "--name", "--name=value" or "--name value"; at moves past the value taken.
void TakeLongOption(ParsedCommandLine& parsed, const std::vector<std::string>& arguments,
                    std::size_t& at, std::span<const OptionRule> rules) {
    const std::string& argument = arguments[at];
    const std::size_t equals = argument.find('=');
    const std::string written = argument.substr(0, equals);
    const LongMatch match = MatchLongName(rules, std::string_view(written).substr(2));
    if (match.error != CommandLineError::kNone) {
        Refuse(parsed, match.error, written);
        return;
    }
    const OptionRule& rule = rules[match.rule];
    GivenOption given{match.rule, false, {}};
    // Only the first equals sign splits, so --name=a=b gives the value a=b, and --name= gives an
    // empty value with has_value set.
    if (equals != std::string::npos) {
        if (rule.value == OptionValue::kNone) {
            Refuse(parsed, CommandLineError::kUnexpectedValue, written, match.rule);
            return;
        }
        given.has_value = true;
        given.value = argument.substr(equals + 1);
    } else if (rule.value == OptionValue::kRequired) {
        if (at + 1 >= arguments.size()) {
            Refuse(parsed, CommandLineError::kMissingValue, written, match.rule);
            return;
        }
        given.has_value = true;
        // The next argument is the value whatever it looks like, even -- or another option.
        given.value = arguments[++at];
    }
    parsed.options.push_back(given);
}

std::size_t ShortRule(std::span<const OptionRule> rules, char letter) {
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (rules[i].short_name != 0 && rules[i].short_name == letter) {
            return i;
        }
    }
    return rules.size();
}

// "-a", "-abc", "-fVALUE" or "-f VALUE"; at moves past the value taken.
void TakeShortOptions(ParsedCommandLine& parsed, const std::vector<std::string>& arguments,
                      std::size_t& at, std::span<const OptionRule> rules) {
    const std::string& argument = arguments[at];
    for (std::size_t letter = 1; letter < argument.size(); ++letter) {
        const std::string written = std::string("-") + argument[letter];
        const std::size_t rule = ShortRule(rules, argument[letter]);
        if (rule == rules.size()) {
            Refuse(parsed, CommandLineError::kUnknown, written);
            return;
        }
        GivenOption given{rule, false, {}};
        const std::string rest = argument.substr(letter + 1);
        // With f taking a value and v none, -vfout gives v, then f with the value out, while -fv
        // gives f with the value v.
        if (rules[rule].value != OptionValue::kNone && !rest.empty()) {
            given.has_value = true;
            given.value = rest;
            parsed.options.push_back(given);
            return;
        }
        // A required value is sought here only at the last letter, so moving on to the next
        // argument skips no letters. An optional one is never taken from there.
        if (rules[rule].value == OptionValue::kRequired) {
            if (at + 1 >= arguments.size()) {
                Refuse(parsed, CommandLineError::kMissingValue, written, rule);
                return;
            }
            given.has_value = true;
            given.value = arguments[++at];
        }
        parsed.options.push_back(given);
    }
}

}  // namespace

ParsedCommandLine ParseCommandLineAsGetoptLong(const std::vector<std::string>& arguments,
                                               std::span<const OptionRule> rules) {
    ParsedCommandLine parsed;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (argument == "--") {
            // The -- itself is dropped, and what follows it is operands even where it starts with
            // a dash.
            parsed.operands.insert(parsed.operands.end(),
                                   arguments.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                   arguments.end());
            break;
        }
        if (argument.starts_with("--")) {
            TakeLongOption(parsed, arguments, at, rules);
        } else if (argument.size() > 1 && argument[0] == '-') {
            TakeShortOptions(parsed, arguments, at, rules);
        } else {
            // A lone dash and an empty argument end up here too.
            parsed.operands.push_back(argument);  // operands may come between options
        }
        if (parsed.error != CommandLineError::kNone) {
            break;
        }
    }
    return parsed;
}
