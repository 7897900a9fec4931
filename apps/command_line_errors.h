// The command line of either program read with CLI11, and its mistakes said in the program's own
// words on one line of stderr that begins with the command's name: "shortcut-wizard add: --name:
// given twice". Every command goes through ParseCommandLine, so a new subcommand gets the same
// words by being added to the same CLI::App.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

// A bad command line; the programs' status for it.
inline constexpr int kUsageStatus = 2;

// The name that begins each line the command writes on stderr: the program's, followed by the
// subcommand's when one was given ("shortcut-wizard add"), so that one error reads the same in
// every mode of that command.
std::string CommandName(const CLI::App& app);

// The line for a parse error, without its line break. `args` are the arguments as typed, after
// the program's name: an option is named as it was written (-C, not --directory), and an argument
// the command did not expect is named before anything it then missed.
std::string ParseErrorLine(const CLI::App& app, const CLI::ParseError& error,
                           const std::vector<std::string>& args);

// Parses the command line into `app`. Returns nothing when it parsed; otherwise the status to
// exit with: 0 after printing --help or --version, kUsageStatus after writing ParseErrorLine.
std::optional<int> ParseCommandLine(CLI::App& app, int argc, const char* const* argv);
