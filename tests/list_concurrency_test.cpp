// Many wizards finishing at once on one list: each must build on the record that the one before
// it appended.
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "list_support.h"

namespace {

using list_test::ReadBytes;
using list_test::TempDir;
using list_test::WriteBytes;

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  EXPECT_EQ(start, bytes.size()) << "the list ends inside a line";
  return lines;
}

int16_t Wrapped(int value) {
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

TEST(ListConcurrency, TwentyWizardsFinishingAtOnceEachAppendTheirOwnRecord) {
  constexpr int kWizards = 20;
  const TempDir dir;
  // Enough records that the readings overlap, and a last one near the top, so that the steps
  // also wrap around.
  std::string list;
  for (int i = 0; i < 100000; ++i) {
    list += "1,2,\"C:\\ICONS\\APP.ICO\",\"Application\",\"C:\\APPS\\APP.EXE\",0\r\n";
  }
  const std::string old_line = "31000,7,\"a\",\"b\",\"c\",0";
  WriteBytes(dir.File("desktop"), list + old_line + "\r\n");
  WriteBytes(dir.File("finish.script"), list_test::FinishScript());

  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kWizards; ++i) {
    const pid_t child =
        list_test::StartProgram(dir.Path(), list_test::ReplayCommand("finish.script"), gate[0]);
    ASSERT_GT(child, 0);
    children.push_back(child);
  }
  const std::string tokens(kWizards, 'g');
  EXPECT_EQ(::write(gate[1], tokens.data(), tokens.size()), kWizards);
  ::close(gate[0]);
  ::close(gate[1]);
  for (const pid_t child : children) {
    EXPECT_EQ(list_test::ChildStatus(child), 0);
  }

  const std::optional<std::string> after = ReadBytes(dir.File("desktop"));
  ASSERT_TRUE(after.has_value());
  ASSERT_EQ(after->compare(0, list.size(), list), 0) << "the old records changed";
  const std::vector<std::string> lines = Lines(after->substr(list.size()));
  ASSERT_EQ(lines.size(), static_cast<size_t>(kWizards + 1));
  EXPECT_EQ(lines[0], old_line);
  std::set<int> firsts;
  int16_t previous = 31000;
  for (int i = 1; i <= kWizards; ++i) {
    // Each run read the record before it, whole, and stepped from it.
    const int16_t first = Wrapped(previous + 100);
    const int16_t second = Wrapped(previous + 60);
    EXPECT_EQ(lines[i],
              std::to_string(first) + "," + std::to_string(second) + ",\"ICON\",\"NAME\",\"CMD\",0")
        << "record " << i;
    firsts.insert(first);
    previous = first;
  }
  EXPECT_EQ(firsts.size(), static_cast<size_t>(kWizards));
}

}  // namespace
