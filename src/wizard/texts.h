// The wizard's own strings. They lie in the data segment after the platform's, in the order of
// these numbers: a page with a text of its own adds its number here, at the end.
#pragma once

#include <cstddef>
#include <string>

#include "platform/machine.h"

namespace wizard {

enum class WizardText : size_t {
  kCommandLine,
  kShortcutName,
  kIconPath,
};

inline std::string& TextOf(platform::Machine& machine, WizardText text) {
  return machine.shared.Program(static_cast<size_t>(text));
}

}  // namespace wizard
