#include "platform/host/command_line.h"

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                                   const std::vector<OptionRule>& rules) {
    return ParseCommandLineAsGetoptLong(arguments, rules);
}

HostConventions ConventionsOfThisHost() {
    return HostConventions::kWindows;
}
