#pragma once

// The calls of the standard streams that each host makes its own way.

#include <cstddef>

// Writes all the bytes to the descriptor of standard output: 0, or the host's errno.
int WriteStandardOutputDescriptor(const char* bytes, std::size_t size);

// Closes the descriptor of standard output: 0, or the host's errno.
int CloseStandardOutputDescriptor();
