#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/host/command_line.h"

enum class ShowMode { kNone, kText, kJson };

// A change of a setting from the command line, in the order given.
enum class SettingChangeKind { kSet, kUnset };
struct SettingChange {
    SettingChangeKind kind = SettingChangeKind::kSet;
    std::string argument;  // "KEY=VALUE" for --set, "KEY" for --unset, as given
};

// What the command line asks of a run that reads or changes settings without a dialogue.
struct ScriptChoices {
    std::optional<std::string> get_key;
    std::vector<SettingChange> changes;
    std::optional<std::string> apply_file;  // "-": standard input
    bool dry_run = false;
};

// What the command line asks of the run itself, kept as it was given.
struct RunChoices {
    ShowMode show = ShowMode::kNone;
    bool quiet = false;
    bool show_help = false;
    bool show_version = false;
    std::string screen_dump_file;  // empty: no dump
    ScriptChoices script;
};

// True when the run reads or changes settings from the command line, without a dialogue.
bool IsScripted(const RunChoices& run);

// The command line taken apart, before any file or folder is looked at.
struct CommandLineChoices {
    std::vector<std::string> drive_mappings;     // the --drive values, in order
    std::vector<std::string> partition_choices;  // the --partition values, in order
    bool path_given = false;
    std::string path;                              // --path as given, UTF-8
    std::vector<std::string> configuration_files;  // --dosbox-conf, in order
    std::string emulator_folder;  // --emulator-dir as given; empty: the working directory
    RunChoices run;
    std::string usage_error;  // the first thing wrong; the options before it still count
};

enum class Option {
    kDosboxConf,
    kEmulatorDir,
    kDrive,
    kPartition,
    kPath,
    kShow,
    kGet,
    kSet,
    kUnset,
    kApply,
    kDryRun,
    kQuiet,
    kScreenDump,
    kHelp,
    kVersion,
};

// One option of the command line: how the parser takes it, and how --help and the usage
// errors name it. An option is added by a row here and the code that acts on it.
struct OptionRow {
    Option option = Option::kHelp;
    OptionRule rule;
    const char* value_name = "";  // "FILE": "--dosbox-conf FILE", or "--show[=json]" when optional
    bool repeatable = false;      // "..." after it in the usage line
    bool in_usage_line = true;
    const char* help = "";           // for --help; each "\n" starts a line under the first
    const char* missing_value = "";  // the usage error when a required value is left out
};

// In the order that --help lists them; the rules are those of the rows, in the same order.
std::span<const OptionRow> OptionTable();
std::span<const OptionRule> OptionRules();

CommandLineChoices ParseCommandLineChoices(const std::vector<std::string>& arguments);

// The usage line and one entry per option, as --help shows them.
std::string OptionsHelpText();
