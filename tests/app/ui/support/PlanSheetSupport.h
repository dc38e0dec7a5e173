#pragma once

#include <cstdint>
#include <string>

#include "app/ui/plansheet/PlanSheet.h"
#include "app/ui/shell/MainWindow.h"
#include "core/fs/FreeSpaceSample.h"
#include "tests/app/ui/support/ShellFixture.h"

namespace qm::testing {

MainWindow& mainWindowOf(ShellFixture& shell);

// Sets the flow and waits until the main window's sheet shows it; the sheet.
PlanSheet& showFlow(ShellFixture& shell, PlanFlow flow);

// What the window shows, its sheet included, at 1440x900 and at 1200x680, as "<name>-1440x900"
// and "<name>-1200x680".
void saveSheetScreenshot(ShellFixture& shell, const std::string& name);

// A reading of the volume's free space.
FreeSpaceSample freeSpaceOf(std::uint64_t available);

}  // namespace qm::testing
