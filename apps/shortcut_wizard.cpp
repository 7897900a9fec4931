// shortcut-wizard: adds one shortcut to the list file "desktop" in the current directory, in a
// window; or, with "add", from the command line without one. The window and SDL2 are in a module
// of their own, loaded only when the window opens: "add" and "check" start as fast as a small C
// program does.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "command_line_errors.h"
#include "command_output.h"
#include "platform/null_host.h"
#include "window_loader.h"
#include "wizard/add_shortcut.h"
#include "wizard/check_list.h"
#include "wizard/error_line.h"
#include "wizard/list_records.h"
#include "wizard/pages.h"
#include "wizard/remove_records.h"
#include "wizard/where_command.h"

using wizard::AddShortcut;
using wizard::CheckShortcutTexts;
using wizard::CommandLinePageLayout;
using wizard::IconPageLayout;
using wizard::NamePageLayout;
using wizard::ShortcutTexts;
using wizard::TextRefusal;

namespace {

constexpr const char* kProgram = "shortcut-wizard";

const char* const kList =
    "The list is the file \"desktop\" (in any case: DESKTOP, Desktop) in the current folder, or\n"
    "in DIR with -C; two files of that name in different cases are an error (75). It must\n"
    "exist: the wizard reads it to its last record and appends one record after it, and never\n"
    "creates it. The commands (add, check) take only that folder. A DIR you may not enter\n"
    "ends with 75, as a Finish there would.";

// The window's order, stated once.
const char* const kWindowOrder =
    "The window takes the list in DIR with -C; else the one in the current folder, if there is\n"
    "one (a doubled or broken one is told); else the one in the folder remembered with\n"
    "\"shortcut-wizard where --remember\" (kept in $XDG_CONFIG_HOME/shortcut-wizard/list-folder,\n"
    "~/.config/... when unset); else, or when the remembered list is gone or broken, it shows\n"
    "the page \"Desktop list\" to choose the folder (--choose-list shows it always), which it\n"
    "then remembers.";

// What the errors that end a run most often mean; each is the exit status.
const char* const kErrorStatuses =
    "the number of the error that ended the run, for example 53 no list, 62 an empty list or one\n"
    "that ends inside a record, 70 the list locked by another program for 10 s or on a read-only\n"
    "file system, 75 no permission to read and write the list or not a regular file, 61 the disk\n"
    "full. One line on stderr names the list and the error.";

std::string WindowHelp() {
  return std::string(kList) + "\n" + kWindowOrder +
         "\n"
         "\n"
         "In the window: click into a field and type, Enter ends the entry, Backspace deletes,\n"
         "Ctrl+V or Shift+Insert types the clipboard's first line.\n"
         "\"Next >\" moves on; \"Finish\" appends the record. \"Cancel\", Escape or closing the\n"
         "window ends without writing. Alt+Enter toggles full screen. Before the first page the\n"
         "window checks that the list can be read and written, and shows no page when not.\n"
         "\n"
         "Without a window (more in \"shortcut-wizard add --help\" and \"check --help\"):\n"
         "  shortcut-wizard add --once -C /srv/desk --command 'C:\\EDIT.EXE' --name Editor\n"
         "  shortcut-wizard add --dry-run --command 'C:\\EDIT.EXE' --name Editor\n"
         "  shortcut-wizard check -C /srv/desk\n"
         "  shortcut-wizard list --json -C /srv/desk\n"
         "  shortcut-wizard remove -C /srv/desk --command 'C:\\EDIT.EXE' --name Editor\n"
         "  shortcut-wizard where --remember -C /srv/desk\n"
         "\n"
         "Exit status: 0 after Finish, Cancel, Escape or a closed window; 130 after Ctrl+C and\n"
         "143 after SIGTERM, each of which cancels first (once Finish has written the record, a\n"
         "signal no longer ends the program: the status is 0, and stderr says the signal came\n"
         "after the record was written); 2 for a bad command line; 5 without a\n"
         "display, or when the window's module or SDL2 cannot be loaded (wizard-replay needs\n"
         "neither: it runs the same pages from a script); otherwise\n" +
         kErrorStatuses;
}

std::string AddHelp() {
  return "Each text must be one its page's field would take: at most " +
         std::to_string(CommandLinePageLayout().max_length) + " characters for the command\n" +
         "line, " + std::to_string(NamePageLayout().max_length) + " for the name and " +
         std::to_string(IconPageLayout().max_length) +
         " for the icon path, each of code 30 to 126 but the double\n"
         "quote. An empty or missing icon path gives the default icon \"shortcut\". -C DIR may\n"
         "also follow \"add\".\n"
         "\n"
         "With --once nothing is written when a record already holds the same three texts; a\n"
         "line on stderr names its line, and the status is 0. With --dry-run the record that\n"
         "would be appended is printed (without its CR LF) and nothing is written; the list is\n"
         "opened for reading and writing as add opens it, so the status is add's (75 on a list\n"
         "you may read but not write, 70 on a read-only file system). With --json one JSON\n"
         "object is printed instead: changed (whether the list changed, or for a dry run would),\n"
         "path (the list's full path) and records (the record added or found, as list --json\n"
         "prints it). Examples:\n"
         "  shortcut-wizard add --once -C /srv/desk --command 'C:\\EDIT.EXE' --name Editor\n"
         "  shortcut-wizard add --dry-run --command 'C:\\EDIT.EXE' --name Editor\n"
         "\n" +
         kList +
         "\n"
         "\n"
         "Exit status: 0 once the record is appended, whatever signal comes after it (stderr\n"
         "then says it came after the record was written; one that comes before ends the\n"
         "program by it, and nothing is written); 2 for a bad command line or a text that is\n"
         "refused (nothing is written then); 61 or 57 when --dry-run's record could not be\n"
         "written on stdout (a full disk, or another failure); otherwise\n" +
         kErrorStatuses;
}

std::string WhereHelp() {
  return std::string(
             "Prints the full path of the list the window would take and how it was chosen\n"
             "(given with -C, the current folder, or the remembered folder); the status is what\n"
             "a Finish would meet finding it: 0, 53 none, 75 not a regular file or two of them.\n"
             "With --remember the folder (DIR with -C, else the current one) is remembered once "
             "it\n"
             "holds exactly one list that reads whole and that Finish could append to; otherwise\n"
             "nothing is remembered and the status is the error's number. --forget drops it.\n"
             "The remembered folder is one absolute path and a line feed in the file\n"
             "$XDG_CONFIG_HOME/shortcut-wizard/list-folder (~/.config/... when unset), which a\n"
             "person may edit.\n"
             "\n") +
         kWindowOrder;
}

std::string CheckHelp() {
  return std::string(
             "Reads the list as \"Finish\" does, under a shared lock, and writes nothing. It "
             "opens\n"
             "the list for reading and writing as \"Finish\" does, so the status answers whether\n"
             "a Finish would work here (75 on a list you may read but not write, 70 on a\n"
             "read-only file system). A list that reads: one line on stdout with its records,\n"
             "the last record's first integer and the two integers of the next record; status 0.\n"
             "Otherwise, on stderr, \"PATH:LINE:COLUMN: MESSAGE (error N)\" (line and column\n"
             "counted in bytes from 1, at the item that failed), the record and item being read\n"
             "and the line itself; the status is the error's number. Example:\n"
             "  shortcut-wizard check -C /srv/desk\n"
             "\n") +
         kList +
         "\n"
         "\n"
         "Exit status: 0 for a list that reads; 2 for a bad command line; 61 or 57 when the\n"
         "answer could not be written on stdout (a full disk, or another failure); otherwise\n" +
         kErrorStatuses;
}

std::string ListHelp() {
  return std::string(
             "Prints every record of the list in order, read as \"check\" reads it, under a\n"
             "shared lock, writing nothing: the line of its first item, then its six items in\n"
             "columns (control bytes shown as \\r, \\n, \\t or \\xNN). With --json, one JSON "
             "object\n"
             "a line, with the keys line, first, second, icon, name, command and last; the texts\n"
             "are read in the PC's code page 437, control characters escaped. A list that breaks:\n"
             "the records before the break, then check's report on stderr. Example:\n"
             "  shortcut-wizard list --json -C /srv/desk\n"
             "\n") +
         kList +
         "\n"
         "\n"
         "Exit status: 0 for a list that reads; 2 for a bad command line; otherwise\n" +
         kErrorStatuses;
}

std::string RemoveHelp() {
  return std::string(
             "Removes every record that holds the command line, the name and the icon path\n"
             "given (a missing icon path means \"shortcut\"), compared byte for byte as add "
             "--once\n"
             "compares them. The texts are UTF-8, each character the byte of code page 437 that\n"
             "shows it, so any byte a record may hold can be given; there is no length limit.\n"
             "Under the lock of \"Finish\", the list is copied without those records beside\n"
             "itself, flushed, and renamed over the list: a kill leaves it whole, as before or as\n"
             "after. It keeps its mode, its owner (else nothing is done, status 75), a symbolic\n"
             "link to it, its end mark and what lies behind it; other hard links keep the old\n"
             "list. When no record holds the texts, a line on stderr says so and the status is 0.\n"
             "With --dry-run the records that would go are printed, as list prints them, and\n"
             "nothing is written. With --json one JSON object: changed, path and the records.\n"
             "Example:\n"
             "  shortcut-wizard remove -C /srv/desk --command 'C:\\EDIT.EXE' --name Editor\n"
             "\n") +
         kList +
         "\n"
         "\n"
         "Exit status: 0 once no record holds the texts; 2 for a bad command line; otherwise\n" +
         kErrorStatuses;
}

// --command, --name and --icon, the texts that name a shortcut.
void AddTextOptions(CLI::App* command, ShortcutTexts& texts) {
  command->add_option("--command", texts.command_line, "the command line of the item")
      ->type_name("TEXT")
      ->required();
  command->add_option("--name", texts.shortcut_name, "the name of the shortcut")
      ->type_name("TEXT")
      ->required();
  command->add_option("--icon", texts.icon_path, "the path of its icon (default \"shortcut\")")
      ->type_name("TEXT");
}

}  // namespace

int main(int argc, char** argv) {
  KeepStandardDescriptorsTaken();
  CommandOutput output;
  CLI::App app{"Adds one shortcut to the desktop list, through three pages in a window."};
  app.name("shortcut-wizard");
  app.set_version_flag("--version", std::string("shortcut-wizard ") + WIZARD_VERSION,
                       "print the version and exit");
  std::string directory;
  CLI::Option* directory_option =
      app.add_option("-C,--directory", directory, "work on DIR/desktop, as if started in DIR")
          ->type_name("DIR");
  bool choose_list = false;
  app.add_flag("--choose-list", choose_list,
               "open the page that chooses the list's folder, even when one is remembered");
  app.footer(WindowHelp());

  CLI::App* add = app.add_subcommand("add", "append the record without a window");
  add->fallthrough();  // -C after "add" too
  ShortcutTexts texts;
  AddTextOptions(add, texts);
  wizard::FinishRules rules;
  add->add_flag("--once", rules.once,
                "append only when no record holds the same command line, name and icon path");
  add->add_flag("--dry-run", rules.dry_run,
                "print the record that would be appended, and write nothing");
  add->add_flag("--json", rules.tell_record,
                "print one JSON object: whether the list changed, its path and the record");
  add->footer(AddHelp());

  CLI::App* check = app.add_subcommand("check", "say whether the list reads, and where it breaks");
  check->fallthrough();
  check->footer(CheckHelp());

  CLI::App* where =
      app.add_subcommand("where", "say which list the window takes, or remember its folder");
  where->fallthrough();
  bool remember = false;
  bool forget = false;
  CLI::Option* remember_option =
      where->add_flag("--remember", remember, "remember the folder of the list (-C DIR or here)");
  where->add_flag("--forget", forget, "forget the remembered folder")->excludes(remember_option);
  where->footer(WhereHelp());

  CLI::App* list = app.add_subcommand("list", "print every record of the list, and its line");
  list->fallthrough();
  bool list_json = false;
  list->add_flag("--json", list_json, "one JSON object a record, a record a line");
  list->footer(ListHelp());

  CLI::App* remove = app.add_subcommand("remove", "remove every record that holds the three texts");
  remove->fallthrough();
  ShortcutTexts removed_texts;
  AddTextOptions(remove, removed_texts);
  bool remove_dry_run = false;
  bool remove_json = false;
  remove->add_flag("--dry-run", remove_dry_run, "print the records that would go; write nothing");
  remove->add_flag("--json", remove_json,
                   "print one JSON object: whether the list changed, its path and the records");
  remove->footer(RemoveHelp());

  if (const std::optional<int> status = ParseCommandLine(app, argc, argv)) {
    // Help and version are answers on standard output, checked as the commands' are.
    return output.Finish(kProgram, *status, false);
  }
  // Every line on stderr begins with this, "shortcut-wizard add" for one error in every mode of
  // "add"; it outlives the run, as the lock's notice keeps it.
  static const std::string name = CommandName(app);

  if (directory_option->count() > 0 && ::chdir(directory.c_str()) != 0) {
    if (errno == EACCES) {
      // A folder the user may not enter holds a list that a Finish could not open either.
      const std::filesystem::path list_path = std::filesystem::absolute(directory) / "desktop";
      std::cerr << wizard::ListErrorLine(name, list_path.lexically_normal().string(),
                                         platform::kPathFileAccessError)
                << '\n';
      return platform::kPathFileAccessError;
    }
    std::cerr << name << ": " << directory << ": cannot work there: " << std::strerror(errno)
              << '\n';
    return kUsageStatus;
  }

  const bool folder_given = directory_option->count() > 0;
  if (where->parsed()) {
    if (forget && folder_given) {
      std::cerr << name << ": --forget takes no -C DIR; see " << name << " --help\n";
      return kUsageStatus;
    }
    const wizard::WhereAction action = remember ? wizard::WhereAction::kRemember
                                       : forget ? wizard::WhereAction::kForget
                                                : wizard::WhereAction::kTell;
    return wizard::RunWhereCommand(name, folder_given, action);
  }
  if (!add->parsed() && !check->parsed() && !list->parsed() && !remove->parsed()) {
    // The window's module says when it waits for the lock, through its own copy of the wizard.
    return RunWindowFromModule(kProgram, folder_given, choose_list);
  }
  wizard::SayWhenWaitingForTheLock(name.c_str());
  if (add->parsed()) {
    if (const std::optional<TextRefusal> refusal = CheckShortcutTexts(texts)) {
      const char* const options[] = {"--command", "--name", "--icon"};
      std::cerr << name << ": " << options[refusal->field] << ": " << refusal->rule
                << ". Nothing was written.\n";
      return kUsageStatus;
    }
    // The process ends with the run: a signal after the record went in cannot turn its 0 into a
    // status that a retrying script would take for a failure.
    wizard::NoSignalEndsTheProgramOnceTheRecordIsIn();
    int status = 0;
    if (rules.once || rules.dry_run || rules.tell_record) {
      status =
          output.Finish(name.c_str(), wizard::RunAddCommand(name, texts, rules), !rules.dry_run);
    } else {
      platform::NullHost host;
      status = wizard::WithListErrorLine(name, AddShortcut(host, texts));
    }
    wizard::SayWhenASignalCameAfterTheRecord(name.c_str());
    return status;
  }
  if (remove->parsed()) {
    return output.Finish(name.c_str(),
                         wizard::RunRemoveCommand(name, removed_texts, remove_dry_run, remove_json),
                         !remove_dry_run);
  }
  if (list->parsed()) {
    return output.Finish(name.c_str(), wizard::RunListCommand(name, list_json), false);
  }
  return output.Finish(name.c_str(), wizard::RunCheckCommand(name), false);
}
