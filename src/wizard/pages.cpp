#include "wizard/pages.h"

namespace wizard {

std::vector<PageLayout> PageLayouts() {
  return {CommandLinePageLayout(), NamePageLayout(), IconPageLayout()};
}

}  // namespace wizard
