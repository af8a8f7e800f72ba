#pragma once

#include <string>

#include "app/show_report.h"

// The report as one JSON object, its keys in the order of the text report, and a line end.
// Host names that are no UTF-8 show their bad bytes as U+FFFD.
std::string ShowReportJson(const ShowReport& report);

// When the installation is not usable: where kelconf looked, and why it stopped.
std::string ShowErrorJson(const ShowReport& report, const std::string& error);
