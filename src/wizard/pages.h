// The wizard's three pages. Each draws itself over what is on screen and polls in its own loop.
#pragma once

#include <string>
#include <vector>

#include "platform/machine.h"
#include "wizard/page.h"

namespace wizard {

// "Create Shortcut": returns only when Escape ends its loop.
void CommandLinePage(platform::Machine& machine);
// "Name for the shortcut": never returns; Escape ends the program.
void NamePage(platform::Machine& machine);
// "Program Icon": never returns; "Finish" writes the record, Escape ends the program.
void IconPage(platform::Machine& machine);

// "Finish" with the icon field left empty gives the default icon "shortcut".
void ApplyDefaultIcon(std::string& icon_path);

// What each page draws and polls, so that the benchmarks draw exactly the pages' drawings.
PageLayout CommandLinePageLayout();
PageLayout NamePageLayout();
PageLayout IconPageLayout();
// "Desktop list", shown before page 1 when no list was found: page 1's places.
PageLayout ListPageLayout();
// Every page's layout, in the order the wizard shows them: what the benchmarks draw.
std::vector<PageLayout> PageLayouts();

}  // namespace wizard
