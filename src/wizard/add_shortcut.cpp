#include "wizard/add_shortcut.h"

#include <cstdio>
#include <iostream>

#include "platform/machine.h"
#include "platform/null_host.h"
#include "toolkit/field.h"
#include "wizard/desktop_list.h"
#include "wizard/error_line.h"
#include "wizard/pages.h"
#include "wizard/startup.h"
#include "wizard/texts.h"

namespace wizard {

namespace {

// Characters first: a text in another encoding is refused for what it holds, not for its length
// in bytes.
std::optional<std::string> FieldRefuses(const std::string& field, const std::string& text,
                                        int16_t max_length) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (platform::IsFieldCharacter(static_cast<uint8_t>(text[i]))) {
      continue;
    }
    const std::string place = "character " + std::to_string(i + 1) + " of the " + field;
    if (text[i] == '"') {
      return place + " is a double quote, which the field refuses";
    }
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[i]));
    return place + " (byte " + byte +
           ") is one the field refuses: it takes codes 30 to 126 but the double quote";
  }
  if (text.size() > static_cast<size_t>(max_length)) {
    return "the " + field + " is " + std::to_string(text.size()) +
           " characters long; the field takes at most " + std::to_string(max_length);
  }
  return std::nullopt;
}

}  // namespace

std::optional<TextRefusal> CheckShortcutTexts(const ShortcutTexts& texts) {
  const struct {
    TextRefusal::Field field;
    const char* name;
    const std::string& text;
    int16_t max_length;
  } fields[] = {
      {TextRefusal::kCommandLine, "command line", texts.command_line,
       CommandLinePageLayout().max_length},
      {TextRefusal::kShortcutName, "name", texts.shortcut_name, NamePageLayout().max_length},
      {TextRefusal::kIconPath, "icon path", texts.icon_path, IconPageLayout().max_length},
  };
  for (const auto& field : fields) {
    if (std::optional<std::string> rule = FieldRefuses(field.name, field.text, field.max_length)) {
      return TextRefusal{field.field, field.name, *rule};
    }
  }
  return std::nullopt;
}

int AddShortcut(platform::Host& host, const ShortcutTexts& texts, platform::FileSystem& fs) {
  FinishOutcome outcome;
  return AddShortcut(host, texts, FinishRules{}, outcome, fs);
}

int AddShortcut(platform::Host& host, const ShortcutTexts& texts, const FinishRules& rules,
                FinishOutcome& outcome, platform::FileSystem& fs) {
  return RunProgram(host, fs, [&](platform::Machine& machine) {
    TextOf(machine, WizardText::kCommandLine) = texts.command_line;
    TextOf(machine, WizardText::kShortcutName) = texts.shortcut_name;
    TextOf(machine, WizardText::kIconPath) = texts.icon_path;
    ApplyDefaultIcon(TextOf(machine, WizardText::kIconPath));
    WriteShortcut(machine, rules, &outcome);
  });
}

int RunAddCommand(std::string_view program, const ShortcutTexts& texts, const FinishRules& rules) {
  platform::NullHost host;
  FinishOutcome outcome;
  const int status = WithListErrorLine(program, AddShortcut(host, texts, rules, outcome));
  if (status != 0) {
    return status;
  }
  if (rules.tell_record) {
    std::cout << ChangeJson(outcome.held_at_line == 0, ListPath(), {outcome.listed}) << '\n'
              << std::flush;
  }
  if (outcome.held_at_line != 0) {
    std::cerr << program << ": " << ListPath() << ": line " << outcome.held_at_line
              << " already holds this shortcut; nothing was written\n"
              << std::flush;
  } else if (rules.dry_run && !rules.tell_record) {
    std::cout << outcome.record << '\n' << std::flush;
  }
  return 0;
}

}  // namespace wizard
