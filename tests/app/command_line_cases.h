/*
 * Supplies command lines with their expected results and turns a parser's result into the same
 * short text, so that a test needs just one string comparison per case. ParsedText does the
 * conversion, with ErrorName for the word that names the error. Options come before operands in
 * that text wherever they were typed, so it keeps the order within each group but not between
 * them.
 */
#pragma once

#include <span>
#include <string>
#include <vector>

#include "app/command_line_options.h"

// Command lines against the options' table, with what getopt_long makes of them, written
// as a short text: the options given ("drive=C=/d", "show"), then the operands, then the
// error. Both parsers are held to the same cases.
struct CommandLineCase {
    // Without the program's name: the first entry is already the first argument.
    std::vector<std::string> arguments;
    std::string parsed;
};

// There is no default label, so a compiler can warn when a new error has no name here.
inline std::string ErrorName(CommandLineError error) {
    switch (error) {
        case CommandLineError::kUnknown:
            return "unknown";
        case CommandLineError::kAmbiguous:
            return "ambiguous";
        case CommandLineError::kMissingValue:
            return "missing value";
        case CommandLineError::kUnexpectedValue:
            return "unexpected value";
        case CommandLineError::kNone:
            break;
    }
    return "none";
}

// rules must be the table the parser was given, since the result refers to options by their index
// in it.
inline std::string ParsedText(const ParsedCommandLine& parsed, std::span<const OptionRule> rules) {
    std::string text;
    for (const GivenOption& given : parsed.options) {
        // The "=" appears even for an empty value, which keeps "--show=" ("show=") apart from
        // "--show" ("show").
        text += rules[given.rule].name + (given.has_value ? "=" + given.value : "") + " ";
    }
    for (const std::string& operand : parsed.operands) {
        text += "'" + operand + "' ";
    }
    if (parsed.error != CommandLineError::kNone) {
        text += "error " + ErrorName(parsed.error) + " " + parsed.wrong_argument;
        // Only these two errors concern one known option. An unknown or ambiguous name has no
        // single rule to show, so wrong_rule is not read for it.
        if (parsed.error == CommandLineError::kMissingValue ||
            parsed.error == CommandLineError::kUnexpectedValue) {
            text += std::string(" of ") + rules[parsed.wrong_rule].name;
        }
    }
    // Each option and operand adds a blank after itself; the last one goes here. The test for
    // empty must come first, as back() needs a character.
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

inline const std::vector<CommandLineCase>& CommandLineCases() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<CommandLineCase> cases = {
        {{}, ""},
        {{"--drive", "C=/d"}, "drive=C=/d"},
        {{"--drive=C:=/d", "--path", "C:\\A"}, "drive=C:=/d path=C:\\A"},
        {{"--dri", "D=/d", "--pat=C:\\B", "--q"}, "drive=D=/d path=C:\\B quiet"},
        {{"--dr", "D=/d"}, "error ambiguous --dr"},  // --drive or --dry-run
        {{"--set", "editor=q", "--se=a=b", "--unset=archivers.zip", "--dry"},
         "set=editor=q set=a=b unset=archivers.zip dry-run"},
        {{"--get"}, "error missing value --get of get"},
        {{"--show", "json"}, "show 'json'"},  // an optional value only after "="
        {{"--sh=json", "--show="}, "show=json show="},
        {{"x", "--quiet", "-", "y"}, "quiet 'x' '-' 'y'"},  // operands anywhere
        {{"--quiet", "--", "--path", "-h"}, "quiet '--path' '-h'"},
        {{"--drive", "--path"}, "drive=--path"},  // a required value is the next argument
        {{"-h", "-hh"}, "help help help"},
        {{"--help", "--vers"}, "help version"},
        {{"--drive"}, "error missing value --drive of drive"},
        {{"--quiet", "--screen-dump"}, "quiet error missing value --screen-dump of screen-dump"},
        {{"--d", "C=/d"}, "error ambiguous --d"},
        {{"--s"}, "error ambiguous --s"},
        {{"--=x"}, "error ambiguous --"},
        {{"--frobnicate", "--quiet"}, "error unknown --frobnicate"},
        {{"--drives=C=/d"}, "error unknown --drives"},
        {{"--quiet", "-x"}, "quiet error unknown -x"},
        {{"-hx"}, "help error unknown -x"},
        {{"--quiet=yes"}, "error unexpected value --quiet of quiet"},
        {{"--vers=1"}, "error unexpected value --vers of version"},
        {{"--drive=", "--path="}, "drive= path="},
    };
    return cases;
}
