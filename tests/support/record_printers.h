#pragma once

#include <ostream>

#include "install/archiver_entries.h"

// Printers for the records the tests compare, so that a failed comparison shows
// both sides field by field. They stand in the records' own namespace, where the
// test framework looks for them.
void PrintTo(const ArchiverEntry& entry, std::ostream* out);
