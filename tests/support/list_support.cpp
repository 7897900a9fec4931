#include "list_support.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "wizard_run.h"

namespace list_test {

std::optional<std::string> ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) {
    throw std::runtime_error("cannot write " + path);
  }
}

ListReading ReadList(const std::string& bytes) {
  static constexpr platform::ItemKind kRecordShape[] = {
      platform::ItemKind::kInteger, platform::ItemKind::kInteger, platform::ItemKind::kString,
      platform::ItemKind::kString,  platform::ItemKind::kString,  platform::ItemKind::kInteger};
  return ReadRecords(bytes, kRecordShape, 64 * 1024, 64 * 1024, false);
}

::testing::AssertionResult ReadsAs(const std::string& path, const std::string& bytes) {
  const std::optional<std::string> now = ReadBytes(path);
  if (!now.has_value()) {
    return ::testing::AssertionFailure() << path << " cannot be read";
  }
  const ListReading got = ReadList(*now);
  const ListReading want = ReadList(bytes);
  if (got.records == want.records && got.error == want.error) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "reads as " << got.records.size() << " records and error " << got.error << ", not "
         << want.records.size() << " records and error " << want.error << "; the file holds \""
         << *now << "\"";
}

std::string FinishScript(const Texts& texts) {
  // The field of each page, then its forward button; the name page's field lies higher.
  const auto page = [](const std::string& field_click, const std::string& text) {
    std::string steps;
    if (!text.empty()) {
      steps += "click " + field_click + "\ntype " + text + "\nkey Enter\n";
    }
    return steps + "click 350 295\n";
  };
  return page("120 185", texts.command) + page("120 155", texts.name) + page("120 185", texts.icon);
}

RunResult RunFinish(const std::string& dir, platform::FileSystem& fs, const Texts& texts) {
  const wizard_test::RunResult run = wizard_test::RunScript(dir, FinishScript(texts), fs);
  return {run.status, run.report};
}

std::vector<std::string> ReplayCommand(const std::string& script) {
  return {WIZARD_REPLAY, script};
}

ChildProcess StartProgram(const std::string& dir, const std::vector<std::string>& command, int gate,
                          int output) {
  ChildOptions options;
  options.folder = dir;
  options.stderr_path.clear();
  options.stdout_fd = output;
  options.gate = gate;
  return ChildProcess(command, options);
}

int RunProgram(const std::string& dir, const std::vector<std::string>& command) {
  return StartProgram(dir, command).Wait();
}

}  // namespace list_test
