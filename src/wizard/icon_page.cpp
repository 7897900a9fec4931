#include "platform/program_end.h"
#include "wizard/desktop_list.h"
#include "wizard/page.h"
#include "wizard/pages.h"
#include "wizard/texts.h"

namespace wizard {

PageLayout IconPageLayout() {
  return {
      .title = "Program Icon",
      .lines = {{130, "Type the path and filename for"},
                {140, "the program icon. You can use the default"},
                {150, "icon by leaving the space blank"}},
      .field_y = 180,
      .box_cells = 38,
      .hit_width = 304,
      .edit_width = 38,
      .max_length = 100,
      .forward_caption = "Finish",
  };
}

void ApplyDefaultIcon(std::string& icon_path) {
  if (icon_path.empty()) {
    icon_path = "shortcut";
  }
}

void IconPage(platform::Machine& machine) {
  const PageLayout layout = IconPageLayout();
  DrawPage(machine, layout);
  std::string& icon_path = TextOf(machine, WizardText::kIconPath);
  RunPageLoop(machine, layout, icon_path, [&] {
    ApplyDefaultIcon(icon_path);
    WriteShortcut(machine);
  });
  // Escape ends the wizard without writing, as on the other pages.
  platform::EndProgram(machine);
}

}  // namespace wizard
