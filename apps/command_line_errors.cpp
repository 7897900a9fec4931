#include "command_line_errors.h"

#include <algorithm>
#include <iostream>
#include <string_view>

namespace {

// The subcommand that was given, if any, else the program itself.
const CLI::App& GivenCommand(const CLI::App& app) {
  const auto given = app.get_subcommands();
  return given.empty() ? app : *given.front();
}

// The option of the command or of the program above it that CLI11 calls `name`.
const CLI::Option* FindOption(const CLI::App& app, const std::string& name) {
  for (const CLI::App* level = &GivenCommand(app); level != nullptr; level = level->get_parent()) {
    if (const CLI::Option* option = level->get_option_no_throw(name)) {
      return option;
    }
  }
  return nullptr;
}

// How the option was last written on the command line (-C or --directory, without any "=VALUE"),
// or CLI11's name for it when it cannot be found there.
std::string AsWritten(const CLI::App& app, const std::string& name,
                      const std::vector<std::string>& args) {
  const CLI::Option* option = FindOption(app, name);
  if (option == nullptr) {
    return name;
  }
  for (auto arg = args.rbegin(); arg != args.rend(); ++arg) {
    const std::string written = arg->substr(0, arg->find('='));
    if (written.size() > 1 && written[0] == '-' && option->check_name(written)) {
      return written;
    }
  }
  return name;
}

// The first argument, in the order typed, that the command line did not expect; CLI11 keeps them
// per subcommand and lists them last first.
std::optional<std::string> FirstUnexpected(const CLI::App& app,
                                           const std::vector<std::string>& args) {
  const std::vector<std::string> extras = app.remaining(true);
  if (extras.empty()) {
    return std::nullopt;
  }
  for (const std::string& arg : args) {
    if (std::find(extras.begin(), extras.end(), arg) != extras.end()) {
      return arg;
    }
  }
  return extras.front();
}

std::string Times(const std::string& count) {
  return count == "2" ? "twice" : count + " times";
}

}  // namespace

std::string CommandName(const CLI::App& app) {
  const CLI::App& command = GivenCommand(app);
  return &command == &app ? app.get_name() : app.get_name() + " " + command.get_name();
}

std::string ParseErrorLine(const CLI::App& app, const CLI::ParseError& error,
                           const std::vector<std::string>& args) {
  const std::string name = CommandName(app);
  const std::string see_help = "; see " + name + " --help";
  // An argument it did not know comes first: what CLI11 says next (an option "is required", say)
  // is most often only its consequence, as in "add -n Y --command X".
  if (const std::optional<std::string> unexpected = FirstUnexpected(app, args)) {
    return name + ": unexpected argument \"" + *unexpected + "\"" + see_help;
  }
  // CLI11's messages for the other mistakes, told apart by their form:
  // "NAME: At Most 1 required but received 2", "NAME: 1 required TYPE missing", "NAME is required".
  const std::string message = error.what();
  const size_t colon = message.find(": ");
  const std::string option = message.substr(0, std::min(colon, message.find(' ')));
  const std::string_view rest =
      colon == std::string::npos ? std::string_view() : std::string_view(message).substr(colon + 2);
  constexpr std::string_view kReceived = " required but received ";
  constexpr std::string_view kRequired = " required ";
  constexpr std::string_view kMissing = " missing";
  if (const size_t at = rest.find(kReceived);
      rest.starts_with("At Most ") && at != std::string_view::npos) {
    const std::string count(rest.substr(at + kReceived.size()));
    return name + ": " + AsWritten(app, option, args) + ": given " + Times(count);
  }
  if (const size_t at = rest.find(kRequired);
      rest.ends_with(kMissing) && at != std::string_view::npos) {
    const size_t type_at = at + kRequired.size();
    const std::string type(rest.substr(type_at, rest.size() - kMissing.size() - type_at));
    return name + ": " + AsWritten(app, option, args) + ": no " + type + " follows it" + see_help;
  }
  if (message == option + " is required") {
    const CLI::Option* found = FindOption(app, option);
    // "--command TEXT is required"; an argument without a name is named by its type already.
    const std::string type =
        found != nullptr && found->nonpositional() ? found->get_type_name() : "";
    return name + ": " + option + (type.empty() ? "" : " " + type) + " is required" + see_help;
  }
  return name + ": " + message;
}

std::optional<int> ParseCommandLine(CLI::App& app, int argc, const char* const* argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& help_or_version) {
    return app.exit(help_or_version);
  } catch (const CLI::ParseError& error) {
    std::cerr << ParseErrorLine(app, error, std::vector<std::string>(argv + 1, argv + argc))
              << '\n';
    return kUsageStatus;
  }
  return std::nullopt;
}
