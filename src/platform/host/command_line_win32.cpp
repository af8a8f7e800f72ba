/*
 * Hands parsing to the document's own parser and reports Windows conventions, as Windows lacks
 * getopt_long.
 */
#include "platform/host/command_line.h"

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                                   std::span<const OptionRule> rules) {
    return ParseCommandLineAsGetoptLong(arguments, rules);
}

HostConventions ConventionsOfThisHost() {
    return HostConventions::kWindows;
}
