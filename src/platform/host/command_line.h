#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The command line of a host program, taken apart as getopt_long does it: by getopt_long
// itself on POSIX hosts (command_line_posix.cpp), and on Windows by a parser of the same
// rules (command_line_win32.cpp), so that both hosts take and refuse the same options.

enum class OptionValue { kNone, kRequired, kOptional };  // an optional value only as --name=value

struct OptionRule {
    std::string name;  // the long name, without "--"
    OptionValue value = OptionValue::kNone;
    char short_name = 0;  // 0: none
};

struct GivenOption {
    std::size_t rule = 0;  // index into the rules
    bool has_value = false;
    std::string value;
};

enum class CommandLineError { kNone, kUnknown, kAmbiguous, kMissingValue, kUnexpectedValue };

struct ParsedCommandLine {
    std::vector<GivenOption> options;   // in the order given
    std::vector<std::string> operands;  // the arguments that are no options, those after "--" too
    CommandLineError error = CommandLineError::kNone;
    std::string wrong_argument;  // the option that is wrong, as written ("--frob", "-x")
    std::size_t wrong_rule = 0;  // its rule, for a missing or an unexpected value
};

// "--name=value" and "--name value", unambiguous prefixes of the long names, short options,
// and "--" ending the options. Parsing stops at the first wrong option.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                                   const std::vector<OptionRule>& rules);
