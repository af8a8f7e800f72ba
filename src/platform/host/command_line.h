#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// The command line of a host program, taken apart as GNU getopt_long does it. POSIX hosts
// ask getopt_long itself (command_line_posix.cpp); Windows has no getopt_long, and takes
// the same rules from our own parser (command_line.cpp), which every host builds, so that
// both are checked against each other where getopt_long is there.

enum class OptionValue { kNone, kRequired, kOptional };  // an optional value only as --name=value

struct OptionRule {
    const char* name = "";  // the long name, without "--"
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
// and "--" ending the options; operands may stand between options. Parsing stops at the
// first wrong option. The host's own parser: getopt_long where the host has it.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                                   std::span<const OptionRule> rules);

// The same rules in our own code, on every host.
ParsedCommandLine ParseCommandLineAsGetoptLong(const std::vector<std::string>& arguments,
                                               std::span<const OptionRule> rules);

// How the host's users write folders and set variables, for help texts and advice.
enum class HostConventions { kPosix, kWindows };

HostConventions ConventionsOfThisHost();
