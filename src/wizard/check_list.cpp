#include "wizard/check_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "platform/files/file_lock.h"
#include "platform/files/files.h"
#include "platform/null_host.h"
#include "platform/program_end.h"
#include "wizard/error_line.h"
#include "wizard/list_access.h"
#include "wizard/list_reading.h"
#include "wizard/startup.h"
#include "wizard/visible_bytes.h"

namespace wizard {

using platform::Machine;

namespace {

constexpr int16_t kListFile = 1;

// How much of a line is shown: at most this many bytes before the column, and this many in all,
// so that a line that this program writes is shown whole.
constexpr uint64_t kBytesBefore = 40;
constexpr uint64_t kBytesShown = 76;

const char* const kItemKinds[kRecordItems] = {"its first integer", "its second integer",
                                              "its icon path",     "its name",
                                              "its command line",  "its last integer"};

// The line around `place` as two lines: its bytes made visible (cut with "..." around the column
// when long), and a caret under the byte at the place. Empty when the list cannot be read again.
std::string ShownLine(const std::string& path, const platform::ItemReader::Place& place) {
  const uint64_t line_start = place.offset - (place.column - 1);
  const uint64_t from = place.offset - std::min(place.column - 1, kBytesBefore);
  std::string bytes(kBytesShown + 1, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return "";
  }
  const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(from));
  ::close(fd);
  if (got < 0) {
    return "";
  }
  bytes.resize(static_cast<size_t>(got));
  // The line ends at its line feed, which is shown; what lies past it is not.
  const size_t column_index = static_cast<size_t>(place.offset - from);
  const size_t line_feed = bytes.find('\n', column_index);
  bool cut_after = false;
  if (line_feed != std::string::npos) {
    bytes.resize(line_feed + 1);
  } else if (bytes.size() > kBytesShown) {
    bytes.resize(kBytesShown);
    cut_after = true;
  }

  const std::string number = std::to_string(place.line);
  std::string shown = "  " + number + " | ";
  std::string mark = "  " + std::string(number.size(), ' ') + " | ";
  if (from > line_start) {
    shown += "...";
    mark += "   ";
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    const std::string visible = VisibleByte(static_cast<unsigned char>(bytes[i]));
    shown += visible;
    if (i < column_index) {
      mark.append(visible.size(), ' ');
    }
  }
  if (cut_after) {
    shown += "...";
  }
  return shown + "\n" + mark + "^\n";
}

}  // namespace

ListCheck CheckList(platform::FileSystem& fs, const std::string& list, const ListVisitor* visitor) {
  ListCheck check;
  platform::NullHost host;
  ListProgress progress;
  check.status = RunProgram(host, fs, [&](Machine& machine) {
    // As "Finish" does: a reading that meets a change by another program is made again.
    UntilTheListHoldsStill(machine, [&] {
      // Shared: checks run beside each other, never beside a Finish that is writing.
      const platform::FileLock lock(machine, list, platform::LockKind::kShared);
      // The answer is whether a Finish would work here, so the list must open for writing too;
      // nothing is written through it.
      if (const int error = OpenListAsFinishWill(machine.fs, list)) {
        RunTimeError(machine, static_cast<int16_t>(error));
      }
      platform::OpenFile(machine, list, kListFile, platform::kInputMode);
      platform::TrackInputLines(machine, kListFile);
      progress = ListProgress{};
      check.failed_reading = true;
      if (visitor != nullptr) {
        visitor->start();
      }
      try {
        if (visitor != nullptr) {
          ReadListRecords(machine, kListFile, progress, visitor->seen, !visitor->plain,
                          visitor->plain);
        } else {
          ReadListRecords(machine, kListFile, progress);
        }
      } catch (const platform::InputChanged&) {
        check.failed_reading = false;
        platform::CloseFile(machine, kListFile);
        return false;
      } catch (const platform::ProgramEnd&) {
        check.place = machine.files.failed_item;
        throw;
      }
      check.failed_reading = false;
      platform::CloseFile(machine, kListFile);
      return true;
    });
  });
  check.failed_reading = check.failed_reading && check.status != 0;
  check.records = progress.records;
  check.last_first_integer = progress.last.first_integer;
  check.record = progress.records + 1;
  check.item = progress.item;
  return check;
}

std::string CheckSummary(const ListCheck& check, std::string_view path) {
  std::string line(path);
  line += ": " + std::to_string(check.records) + (check.records == 1 ? " record" : " records");
  line += "; the last begins with " + std::to_string(check.last_first_integer);
  line += "; the next would begin " + std::to_string(Add16(check.last_first_integer, 100)) + "," +
          std::to_string(Add16(check.last_first_integer, 60));
  return line;
}

std::string CheckFailure(const ListCheck& check, std::string_view program,
                         const std::string& path) {
  if (!check.failed_reading) {
    return ListErrorLine(program, path, check.status) + "\n";
  }
  const platform::ItemReader::Place& place = check.place;
  std::string text = path + ":" + std::to_string(place.line) + ":" + std::to_string(place.column) +
                     ": " + platform::ErrorMessage(check.status) + " (error " +
                     std::to_string(check.status) + ")\n";
  text += "  reading record " + std::to_string(check.record);
  if (check.item >= 1 && check.item <= kRecordItems) {
    text += ", " + std::string(kItemKinds[check.item - 1]) + " (item " +
            std::to_string(check.item) + " of " + std::to_string(kRecordItems) + ")";
  }
  text += "; line " + std::to_string(place.line) + ", column " + std::to_string(place.column) +
          ", byte " + std::to_string(place.offset + 1) + " of the list\n";
  return text + ShownLine(path, place);
}

int RunCheckCommand(std::string_view program) {
  const ListCheck check = CheckList();
  const std::string path = ListPath();
  if (check.status == 0) {
    std::cout << CheckSummary(check, path) << '\n' << std::flush;
  } else if (!check.failed_reading) {
    // Opening or locking failed: two spellings of the name are named both.
    std::cerr << ListErrorLine(program, NameTheList(""), check.status) << '\n' << std::flush;
  } else {
    std::cerr << CheckFailure(check, program, path) << std::flush;
  }
  return check.status;
}

}  // namespace wizard
