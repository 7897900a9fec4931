#include "platform/program_end.h"
#include "wizard/page.h"
#include "wizard/pages.h"
#include "wizard/texts.h"

namespace wizard {

PageLayout CommandLinePageLayout() {
  return {
      .title = "Create Shortcut",
      // The label stands apart from the two lines above it, one empty row of text between.
      .lines = {{130, "Type the location and name of the item"},
                {140, "you want to create a shortcut for."},
                {160, "Command Line:"}},
      .field_y = 180,
      .box_cells = 38,
      .hit_width = 304,
      .edit_width = 38,
      .max_length = 100,
      .forward_caption = "Next >",
  };
}

void CommandLinePage(platform::Machine& machine) {
  const PageLayout layout = CommandLinePageLayout();
  DrawPage(machine, layout);
  RunPageLoop(machine, layout, TextOf(machine, WizardText::kCommandLine),
              [&] { NamePage(machine); });
}

}  // namespace wizard
