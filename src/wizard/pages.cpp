#include "wizard/pages.h"

std::vector<PageLayout> PageLayouts() {
  return {CommandLinePageLayout(), NamePageLayout(), IconPageLayout()};
}
