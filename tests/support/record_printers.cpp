/*
 * Prints an archiver entry's three commands on one line, leaving the formatting of each value to
 * gtest.
 */
#include "support/record_printers.h"

#include <gtest/gtest.h>

void PrintTo(const ArchiverEntry& entry, std::ostream* out) {
    *out << "{extract " << testing::PrintToString(entry.extract_command) << ", second "
         << testing::PrintToString(entry.second_command) << ", third "
         << testing::PrintToString(entry.third_command) << "}";
}
