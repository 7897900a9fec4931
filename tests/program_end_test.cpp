// The two ways a run ends: EndProgram, and RunTimeError with its report's exact bytes.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "headless_machine.h"
#include "platform/program_end.h"
#include "replay_process.h"
#include "temp_dir.h"
#include "wizard/error_line.h"

using namespace platform;

namespace {

struct ErrorCase {
  int number;
  const char* message;
};

const ErrorCase kErrors[] = {
    {5, "Illegal function call"},
    {6, "Overflow"},
    {14, "Out of string space"},
    {25, "Device fault"},
    {53, "File not found"},
    {57, "Device I/O error"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {75, "Path/File access error"},
};

bool IsUpperHex(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F');
}

// Checks a report against its fixed frame: CR LF, the message, " in module ", an eight-character
// module name, " at address ", a place HHHH:HHHH in upper-case hex digits, CR LF, and nothing else.
testing::AssertionResult IsReport(const std::string& report, const std::string& message) {
  const std::string head = "\r\n" + message + " in module ";
  const size_t name_at = head.size();
  const std::string middle = " at address ";
  const size_t middle_at = name_at + 8;
  const size_t place_at = middle_at + middle.size();
  const size_t length = place_at + 9 + 2;
  if (report.size() != length) {
    return testing::AssertionFailure() << "length " << report.size() << ", not " << length;
  }
  if (report.compare(0, head.size(), head) != 0) {
    return testing::AssertionFailure() << "does not begin with the line end and the message";
  }
  for (size_t i = name_at; i < middle_at; ++i) {
    if (!std::isprint(static_cast<unsigned char>(report[i]))) {
      return testing::AssertionFailure() << "module name byte " << i - name_at << " unprintable";
    }
  }
  if (report.compare(middle_at, middle.size(), middle) != 0) {
    return testing::AssertionFailure() << "no \" at address \" after the eight-character name";
  }
  for (size_t i = 0; i < 9; ++i) {
    const char c = report[place_at + i];
    if (i == 4 ? c != ':' : !IsUpperHex(c)) {
      return testing::AssertionFailure() << "place byte " << i << " is '" << c << "'";
    }
  }
  if (report.compare(length - 2, 2, "\r\n") != 0) {
    return testing::AssertionFailure() << "does not end with a line end";
  }
  return testing::AssertionSuccess();
}

TEST(ErrorReport, NamesEachErrorInTheFixedFrame) {
  for (const ErrorCase& error : kErrors) {
    SCOPED_TRACE(error.number);
    EXPECT_STREQ(ErrorMessage(error.number), error.message);
    EXPECT_TRUE(IsReport(ErrorReport(error.number), error.message));
  }
  EXPECT_TRUE(IsReport(ErrorReport(53), "File not found"));
  EXPECT_FALSE(IsReport(ErrorReport(53), "Disk full"));  // the frame check itself can fail
}

TEST(RunTimeError, WritesTheReportAndEndsWithTheErrorsNumber) {
  for (const ErrorCase& error : kErrors) {
    SCOPED_TRACE(error.number);
    HeadlessMachine run;
    const auto end = EndOf([&] { RunTimeError(run.machine, static_cast<int16_t>(error.number)); });
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->kind, EndKind::kError);
    EXPECT_EQ(end->error, error.number);
    EXPECT_EQ(end->ExitStatus(), error.number);
    EXPECT_TRUE(IsReport(run.report.str(), error.message));
  }
}

// A host on the console: it records the report's pieces, the tone's stop and the wait for a key.
class ConsoleHost : public headless::HeadlessHost {
 public:
  ConsoleHost() : HeadlessHost(IdleSteps(), {}) {}
  bool IsConsole() override { return true; }
  void WriteReport(std::string_view bytes) override { events.emplace_back(bytes); }
  void StopTone() override { events.emplace_back("(tone stopped)"); }
  void WaitForAnyKey(Machine&) override { events.emplace_back("(key awaited)"); }
  std::vector<std::string> events;
};

TEST(RunTimeError, OnTheConsoleStopsTheToneThenWaitsForAKeyAfterThePrompt) {
  ConsoleHost host;
  Machine machine(host);
  const auto end = EndOf([&] { RunTimeError(machine, 53); });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->error, 53);
  ASSERT_EQ(host.events.size(), 5u);
  EXPECT_TRUE(IsReport(host.events[0], "File not found"));
  EXPECT_EQ(host.events[1], "(tone stopped)");
  EXPECT_EQ(host.events[2], "\r\nHit any key to return to system");
  EXPECT_EQ(host.events[3], "(key awaited)");
  EXPECT_EQ(host.events[4], "\r\n");
}

TEST(EndProgram, EndsNormallyWithStatus0AndNoReport) {
  HeadlessMachine run;
  const auto end = EndOf([&] { EndProgram(run.machine); });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->kind, EndKind::kNormal);
  EXPECT_EQ(end->ExitStatus(), 0);
  EXPECT_EQ(run.report.str(), "");
  EXPECT_EQ(EndEvent(*end), "end normal");
}

// The trace's end line names the error's number, or who ended a normal run.
TEST(EndEvent, NamesTheErrorOrWhoEndedTheRun) {
  EXPECT_EQ(EndEvent(ProgramEnd{EndKind::kError, 53}), "end error 53");
  EXPECT_EQ(EndEvent(ProgramEnd{EndKind::kNormal, 0, "script"}), "end script");
  EXPECT_EQ((ProgramEnd{EndKind::kNormal, 0, "script"}.ExitStatus()), 0);
}

// The whole road to "Finish" with no "desktop" in the folder: the field on the first page, Enter,
// "Next >" on the first and second pages, "Finish" on the third.
TEST(RunTimeError, AMissingDesktopGivesTheExactReportAndStatus53) {
  const TempDir dir;
  const TempDir scripts;  // outside the run's folder, which must stay empty
  const auto script = scripts.Write(
      "finish", "click 120 185\nkey Enter\nclick 350 295\nclick 350 295\nclick 350 295\n");
  const ReplayResult result = RunReplay(dir.Path(), {script.string()});
  EXPECT_EQ(result.status, 53);
  EXPECT_TRUE(IsReport(result.out, "File not found")) << testing::PrintToString(result.out);
  EXPECT_EQ(result.out, ErrorReport(53));  // the same bytes as the in-process report
  // And one plain line on stderr that names the list.
  EXPECT_EQ(result.err, wizard::ListErrorLine(
                            "wizard-replay",
                            (std::filesystem::canonical(dir.Path()) / "desktop").string(), 53) +
                            "\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "desktop"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
