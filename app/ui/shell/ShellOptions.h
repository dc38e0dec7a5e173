#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/model/SidebarItem.h"

namespace qm {

// The program's command line: --version, --home DIR (a substitute home, a validation run),
// --page NAME (a screen to open first; "plan": the review, whose recommended items are planned
// once the first scan has ended), --screenshot FILE (grab the main window with its open sheet
// once the first scan has ended and a plan asked for is shown, then quit), --quit-when-shown (quit once the window is on screen: start-up
// timing).
struct ShellOptions {
    bool version = false;
    std::optional<std::string> home;
    std::optional<SidebarItem> page;
    // --page plan: open the plan sheet for the recommended selection after the first scan.
    bool openPlan = false;
    std::optional<std::string> screenshot;
    bool quitWhenShown = false;

    // Throws std::invalid_argument naming what is wrong.
    static ShellOptions parse(const std::vector<std::string>& arguments);
    // The screen of a --page name ("review", "putback"...); none for an unknown name.
    static std::optional<SidebarItem> pageNamed(const std::string& name);
};

}  // namespace qm
