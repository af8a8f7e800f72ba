#pragma once

// The one call of the standard streams that each host makes its own way.

// Closes the descriptor of standard output: 0, or the host's errno.
int CloseStandardOutputDescriptor();
