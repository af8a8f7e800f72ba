#pragma once

#include <string>
#include <vector>

#include "fat/fat_engine_fixture.h"
#include "fat/faulty_image_io.h"
#include "support/fat_tools.h"

// The changes whose every write and flush the fault tests break: the installation saved in
// place, and moved from \KEL to \APPS\KEL with its old entries (a long-named one among
// them) removed in the same change.
enum class Scenario { kInPlace, kMove };
const char* ScenarioName(Scenario scenario);

// The image before the change, made once; each run works on a copy of it.
TestImage MakeScenarioImage(Scenario scenario, ImageKind kind, const std::filesystem::path& folder);
TestImage CopyOfImage(const TestImage& image, const std::filesystem::path& path);

// Opens the image with the fault planned and makes the change.
FatChangeResult RunScenario(const TestImage& image, Scenario scenario, FaultPlan plan,
                            std::vector<std::string>* steps = nullptr);

// Every file holds its old bytes, the new folder of a move holds nothing, no journal is
// left, and fsck.fat finds nothing wrong.
void ExpectScenarioUndone(const TestImage& image, Scenario scenario);

std::filesystem::path JournalOf(const TestImage& image);
