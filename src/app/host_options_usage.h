#pragma once

#include <string>

#include "platform/host/command_line.h"

// How to map a drive, in the host's own forms, for the usage errors that find none.
std::string DriveAdvice(HostConventions conventions);
