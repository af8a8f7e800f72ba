/*
 * Turns the arguments into a CommandLineChoices record and builds the help text, both from one
 * constexpr table of option rows. The parser gets only the rules copied out of the rows and names
 * each option by its index, which leads back to the row and its Option value. The given options
 * are applied in order, and the first refused value ends the walk. A parser error, a stray operand
 * and a clash between options are looked at only after that, in this order. An empty usage_error
 * means that all went well.
 */
#include "app/command_line_options.h"

#include <array>
#include <set>
#include <string_view>

#include "app/settings_keys.h"

namespace {

constexpr std::size_t kHelpColumn = 22;  // where the help of each option starts
// UsageLine wraps at this width, and a line may fill it exactly. The help texts carry their own
// line breaks and are not measured against it.
constexpr std::size_t kLineWidth = 80;

// A row starts as not repeatable, without a short name and shown in the usage line; Repeatable and
// Standalone change that. A kRequired row must pass missing_value: ErrorText hands it on as the
// whole usage error, and an empty one would count as no error.
constexpr OptionRow Row(Option option, const char* name, OptionValue value, const char* value_name,
                        const char* help, const char* missing_value = "") {
    return {option, {name, value, 0}, value_name, false, true, help, missing_value};
}

// The flag only puts "..." into the usage line. Whether a second use is added, refused or replaces
// the first is decided in TakeOption.
constexpr OptionRow Repeatable(OptionRow row) {
    row.repeatable = true;
    return row;
}

// Keeps the row out of the usage line but not out of the list of options. A short_name of 0 stands
// for none.
constexpr OptionRow Standalone(OptionRow row, char short_name = 0) {
    row.in_usage_line = false;
    row.rule.short_name = short_name;
    return row;
}

// The index counts the rules handed to the parser, which stand in the order of the rows. It is not
// the value of an Option.
const OptionRow& RowOf(std::size_t rule) {
    return OptionTable()[rule];
}

// In alphabetical order, whatever the order of the table.
std::string Candidates(const std::string& written) {
    // Drops the leading "--", so written must hold at least two characters. "--d" leaves "d" and
    // gives "--dosbox-conf, --drive, --dry-run".
    const std::string prefix = written.substr(2);
    std::set<std::string> matches;
    for (const OptionRow& row : OptionTable()) {
        if (std::string_view(row.rule.name).starts_with(prefix)) {
            matches.insert(row.rule.name);
        }
    }
    std::string names;
    for (const std::string& name : matches) {
        names += (names.empty() ? "--" : ", --") + name;
    }
    return names;
}

std::string ErrorText(const ParsedCommandLine& parsed) {
    const std::string& written = parsed.wrong_argument;
    switch (parsed.error) {
        case CommandLineError::kAmbiguous:
            return "option '" + written + "' is ambiguous: " + Candidates(written);
        case CommandLineError::kMissingValue:
            return RowOf(parsed.wrong_rule).missing_value;
        case CommandLineError::kUnexpectedValue:
            return std::string("--") + RowOf(parsed.wrong_rule).rule.name + " takes no value";
        // kNone is here only to complete the switch: ParseCommandLineChoices asks for a text only
        // when there is an error.
        case CommandLineError::kUnknown:
        case CommandLineError::kNone:
            break;
    }
    return "unknown option '" + written + "'";
}

// Each gives the usage error of a value that the option does not take, or empty.
std::string TakeGetKey(ScriptChoices& script, const std::string& key) {
    // A second --get is refused even when it repeats the same key, and the first key stays.
    if (script.get_key) {
        return "--get takes one key";
    }
    // Kept before it is checked, so a run with a refused key still counts as scripted.
    script.get_key = key;
    return GetArgumentError(key);
}

std::string TakeSettingChange(ScriptChoices& script, SettingChangeKind kind,
                              const std::string& argument) {
    // Both kinds share one list, which keeps the order between --set and --unset as it was given.
    script.changes.push_back({kind, argument});
    return kind == SettingChangeKind::kSet ? SetArgumentError(argument)
                                           : UnsetArgumentError(argument);
}

std::string TakeApplyFile(ScriptChoices& script, const std::string& file) {
    if (script.apply_file) {
        return "--apply takes one file";
    }
    script.apply_file = file;
    return {};
}

// The options of a scripted run exclude those of a report and of the dialogue, and --get
// reads alone.
std::string ScriptConflict(const RunChoices& run) {
    const ScriptChoices& script = run.script;
    const bool changes = !script.changes.empty() || script.apply_file.has_value();
    // A run without script options has nothing to clash here, so --show together with
    // --screen-dump passes.
    if (!IsScripted(run)) {
        return {};
    }
    if (run.show != ShowMode::kNone) {
        return "--show cannot be given with --get, --set, --unset, --apply or --dry-run";
    }
    if (!run.screen_dump_file.empty()) {
        return "--screen-dump cannot be given with --get, --set, --unset, --apply or --dry-run";
    }
    if (script.get_key && changes) {
        return "--get cannot be given with --set, --unset or --apply";
    }
    // Only dry_run can have made the run scripted at this point. With --get it is accepted.
    if (!script.get_key && !changes) {
        return "--dry-run needs --get, --set, --unset or --apply";
    }
    return {};
}

// False, with the reason, for a value that the option does not take.
bool TakeOption(CommandLineChoices& choices, const GivenOption& given) {
    switch (RowOf(given.rule).option) {
        case Option::kDosboxConf:
            choices.configuration_files.push_back(given.value);
            break;
        case Option::kEmulatorDir:
            // A later --emulator-dir replaces an earlier one, as with --path and --screen-dump;
            // the drive, partition and configuration file lists grow instead.
            choices.emulator_folder = given.value;
            break;
        case Option::kDrive:
            choices.drive_mappings.push_back(given.value);
            break;
        case Option::kPartition:
            choices.partition_choices.push_back(given.value);
            break;
        case Option::kPath:
            // Tells an empty list that was given from no --path at all, as path is empty in both
            // cases.
            choices.path_given = true;
            choices.path = given.value;
            break;
        case Option::kShow:
            // The value counts only when one was given: bare --show asks for the text report,
            // --show=json for JSON, and --show=text is refused, leaving run.show as it was.
            if (given.has_value && given.value != "json") {
                choices.usage_error =
                    "--show takes no value or =json: '--show=" + given.value + "'";
                return false;
            }
            choices.run.show = given.has_value ? ShowMode::kJson : ShowMode::kText;
            break;
        case Option::kGet:
            // The Take functions give an empty text for a value they accept, so the same string
            // serves as the error and as the result.
            choices.usage_error = TakeGetKey(choices.run.script, given.value);
            return choices.usage_error.empty();
        case Option::kSet:
            choices.usage_error =
                TakeSettingChange(choices.run.script, SettingChangeKind::kSet, given.value);
            return choices.usage_error.empty();
        case Option::kUnset:
            choices.usage_error =
                TakeSettingChange(choices.run.script, SettingChangeKind::kUnset, given.value);
            return choices.usage_error.empty();
        case Option::kApply:
            choices.usage_error = TakeApplyFile(choices.run.script, given.value);
            return choices.usage_error.empty();
        case Option::kDryRun:
            choices.run.script.dry_run = true;
            break;
        case Option::kQuiet:
            choices.run.quiet = true;
            break;
        case Option::kScreenDump:
            choices.run.screen_dump_file = given.value;
            break;
        case Option::kHelp:
            choices.run.show_help = true;
            break;
        case Option::kVersion:
            choices.run.show_version = true;
            break;
    }
    return true;
}

// "--dosbox-conf FILE" or "--show[=json]".
std::string Synopsis(const OptionRow& row) {
    const std::string name = std::string("--") + row.rule.name;
    switch (row.rule.value) {
        case OptionValue::kRequired:
            return name + " " + row.value_name;
        case OptionValue::kOptional:
            return name + "[=" + row.value_name + "]";
        case OptionValue::kNone:
            break;
    }
    return name;
}

std::string UsageLine() {
    const std::string start = "Usage: kelconf";
    std::string text = start;
    std::size_t line_length = text.size();
    for (const OptionRow& row : OptionTable()) {
        if (!row.in_usage_line) {
            continue;
        }
        const std::string entry = "[" + Synopsis(row) + "]" + (row.repeatable ? "..." : "");
        // The 1 is the space before the entry. After the 14 characters of the start, the first
        // three entries bring the line to 38, 59 and 78; "[--partition L=N]..." would make it 99,
        // so it opens a new line, indented by 14.
        if (line_length + 1 + entry.size() > kLineWidth) {
            text += "\n" + std::string(start.size(), ' ');
            line_length = start.size();
        }
        text += " " + entry;
        line_length += 1 + entry.size();
    }
    return text + "\n";
}

std::string HelpEntry(const OptionRow& row) {
    std::string names = "  ";
    if (row.rule.short_name != 0) {
        names += std::string("-") + row.rule.short_name + ", ";
    }
    names += Synopsis(row);
    // The help starts at column 22, at least two spaces after the names. "  --dosbox-conf FILE"
    // has 20 characters and gets exactly two. Longer names also get two, which pushes their first
    // help line to the right and keeps the unsigned subtraction from wrapping round.
    std::string text =
        names + std::string(names.size() + 2 > kHelpColumn ? 2 : kHelpColumn - names.size(), ' ');
    for (const char c : std::string_view(row.help)) {
        text += c == '\n' ? "\n" + std::string(kHelpColumn, ' ') : std::string(1, c);
    }
    return text + "\n";
}

// In the order that --help lists them.
constexpr auto OptionRows() {
    // The array takes its size from the rows, so a new one needs no count changed. Rows can be
    // moved freely, as the code finds what to do by row.option and not by position; a move changes
    // only the order in the usage line and the help.
    return std::array{
        Repeatable(Row(Option::kDosboxConf, "dosbox-conf", OptionValue::kRequired, "FILE",
                       "take the drives, PATH and current directory from the\n"
                       "[autoexec] of a DOS emulator's configuration file\n"
                       "(repeatable, read in order)",
                       "--dosbox-conf needs a file")),
        Row(Option::kEmulatorDir, "emulator-dir", OptionValue::kRequired, "DIR",
            "the folder that the emulator starts in, from which\n"
            "relative MOUNT folders are taken (default: the working\n"
            "directory)",
            "--emulator-dir needs a folder"),
        Repeatable(Row(Option::kDrive, "drive", OptionValue::kRequired, "L=DIR",
                       "DOS drive L is the host folder DIR, or the FAT disk\n"
                       "image file DIR; also L:=DIR (repeatable); adds to or\n"
                       "replaces the drives of the configuration files",
                       "--drive needs L=DIR")),
        Repeatable(Row(Option::kPartition, "partition", OptionValue::kRequired, "L=N",
                       "drive L is partition N of its disk image: 0 to 3 the\n"
                       "primary entries, 4 on the logical ones (default: the\n"
                       "first FAT partition); also L:=N (repeatable)",
                       "--partition needs L=N")),
        Row(Option::kPath, "path", OptionValue::kRequired, "LIST",
            "the DOS PATH, directories separated by ';'", "--path needs a list of DOS directories"),
        Row(Option::kShow, "show", OptionValue::kOptional, "json",
            "report what kelconf sees, without the dialogue"),
        Row(Option::kGet, "get", OptionValue::kRequired, "KEY",
            "print the value of one setting (see SETTINGS in the\n"
            "manual page), without the dialogue",
            "--get needs a key"),
        Repeatable(Row(Option::kSet, "set", OptionValue::kRequired, "KEY=VALUE",
                       "set a value as the dialogue takes it, and save\n"
                       "(repeatable, taken in order)",
                       "--set needs KEY=VALUE")),
        Repeatable(Row(Option::kUnset, "unset", OptionValue::kRequired, "KEY",
                       "delete an archiver, archivers.EXT, and save\n"
                       "(repeatable, taken in order with --set)",
                       "--unset needs a key")),
        Row(Option::kApply, "apply", OptionValue::kRequired, "FILE",
            "take the settings of a --show=json report from FILE\n"
            "('-': standard input) before any --set, and save",
            "--apply needs a file, or - for standard input"),
        Row(Option::kDryRun, "dry-run", OptionValue::kNone, "",
            "save nothing: print a diff of the report before and\n"
            "after the changes"),
        Row(Option::kQuiet, "quiet", OptionValue::kNone, "",
            "leave out the notes on standard error"),
        Row(Option::kScreenDump, "screen-dump", OptionValue::kRequired, "FILE",
            "write the final screen, text and attributes, to FILE", "--screen-dump needs a file"),
        Standalone(Row(Option::kHelp, "help", OptionValue::kNone, "", "show this help and exit"),
                   'h'),
        Standalone(
            Row(Option::kVersion, "version", OptionValue::kNone, "", "show the version and exit")),
    };
}

// A constant, so that a run builds nothing to parse its command line.
constexpr std::array kOptionTable = OptionRows();

// The parser takes the rules side by side: a copy of the rows' own, made when compiled.
template <std::size_t count>
constexpr std::array<OptionRule, count> RulesOf(const std::array<OptionRow, count>& table) {
    std::array<OptionRule, count> rules{};
    for (std::size_t i = 0; i < count; ++i) {
        // The index must be the same on both sides, or RowOf would lead from a parsed option to
        // another option's row.
        rules[i] = table[i].rule;
    }
    return rules;
}

constexpr std::array kOptionRules = RulesOf(kOptionTable);

}  // namespace

std::span<const OptionRow> OptionTable() {
    // The span points at a constant that lives as long as the program, so callers may keep it.
    return kOptionTable;
}

std::span<const OptionRule> OptionRules() {
    return kOptionRules;
}

CommandLineChoices ParseCommandLineChoices(const std::vector<std::string>& arguments) {
    const ParsedCommandLine parsed = ParseCommandLine(arguments, kOptionRules);
    CommandLineChoices choices;
    for (const GivenOption& given : parsed.options) {
        // TakeOption has already set usage_error. The choices made before the refused value stay
        // in the record, and the parser's own error is not reported over it.
        if (!TakeOption(choices, given)) {
            return choices;
        }
    }
    if (parsed.error != CommandLineError::kNone) {
        choices.usage_error = ErrorText(parsed);
    } else if (!parsed.operands.empty()) {
        choices.usage_error = "unexpected argument '" + parsed.operands.front() + "'";
    } else {
        // Reached only when every option was taken and no operand is left over. "--help --dry-run"
        // ends with both show_help and a usage error set, so the caller decides which comes first.
        choices.usage_error = ScriptConflict(choices.run);
    }
    return choices;
}

std::string OptionsHelpText() {
    std::string text = UsageLine();
    text +=
        "Configure a KEL installation: colours, archiving programs, display options,\n"
        "the editor and the KEL directory, in the files KEL.COM, MAIN.KEL and KEL.CFG.\n\n";
    // Lists --help and --version too, which the usage line leaves out.
    for (const OptionRow& row : OptionTable()) {
        text += HelpEntry(row);
    }
    return text;
}

bool IsScripted(const RunChoices& run) {
    const ScriptChoices& script = run.script;
    // A lone --dry-run counts as scripted; otherwise ScriptConflict would return before the check
    // that refuses it.
    return script.get_key || !script.changes.empty() || script.apply_file || script.dry_run;
}
