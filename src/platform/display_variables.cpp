#include "platform/display_variables.h"

#include <cstdlib>

namespace platform {

bool IsSetAndNotEmpty(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

bool AnyDisplayNamed() {
  return IsSetAndNotEmpty("DISPLAY") || IsSetAndNotEmpty("WAYLAND_DISPLAY") ||
         std::getenv("SDL_VIDEODRIVER") != nullptr;
}

std::string DisplayVariables() {
  std::string text;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    text += text.empty() ? "" : ", ";
    text += variable;
    text += value == nullptr ? " is not set"
            : *value == '\0' ? " is empty"
                             : "=\"" + std::string(value) + "\"";
  }
  return text;
}

std::string NoDisplayLine(const std::string& details) {
  return "shortcut-wizard: no display: " + DisplayVariables() +
         (details.empty() ? "" : " (" + details + ")") +
         ". wizard-replay runs the wizard from a script without one.";
}

}  // namespace platform
