#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_view.h"

// Where the launcher and main image targets keep the installation: KEL.COM, MAIN.KEL
// and KEL.CFG in C:\KEL, found through PATH, while the current directory is C:\WORK.
inline constexpr std::string_view kLauncherPath = "C:\\KEL\\KEL.COM";
inline constexpr std::string_view kMainImagePath = "C:\\KEL\\MAIN.KEL";
inline constexpr std::string_view kCommandFilePath = "C:\\KEL\\KEL.CFG";

// The demo installation written once per process, and the view that finds it.
DosView InstallationView();

// True when the bytes from at on are the text.
bool HoldsText(const std::vector<std::uint8_t>& bytes, std::size_t at, std::string_view text);

// The first position of the text within the first limit bytes, or npos.
std::size_t FindText(const std::vector<std::uint8_t>& bytes, std::string_view text,
                     std::size_t limit);

// True when the two byte strings differ at most within first to end.
bool DifferOnlyWithin(const std::vector<std::uint8_t>& before,
                      const std::vector<std::uint8_t>& after, std::size_t first, std::size_t end);
