#pragma once

#include <filesystem>
#include <string>

#include "app/host_options.h"

// The run of --get, --set, --unset, --apply and --dry-run: it finds and reads the installation
// as a normal run does, without a dialogue or a terminal, and reads standard input only for
// "--apply -". --get prints one value; the changes are taken in memory, --apply's first, each
// as the dialogue takes its answer, and then saved once, all or none, unless a value is
// refused, nothing changes on the whole, or it is a dry run, which prints a diff of the report
// instead. What goes to standard output is written to out, the rest to errors.
// Returns 0, 1 for a missing or damaged installation or a --get of an extension not in the
// table, 64 for a document that cannot be read, 65 after a refusal, and the DOS error number
// after a failed read or write.
int RunScriptedSettings(const HostOptions& options, const std::filesystem::path& working_directory,
                        std::string& out, std::string& errors);

// True when the run has a report for standard output: the value of --get, or a dry run's diff.
bool WritesReport(const ScriptChoices& script);
