#pragma once

#include <string>

// Every line on standard error is quoted: host paths and names from a configuration may
// hold what a terminal takes for commands.
void WriteErrorLine(const std::string& line);
void WriteErrorLines(const std::string& lines);
