// The keyboard poll's results and the key names the replay script accepts.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "headless_machine.h"
#include "platform/keyboard.h"

using namespace platform;

namespace {

std::string Bytes(std::initializer_list<int> codes) {
  std::string bytes;
  for (const int code : codes) {
    bytes += static_cast<char>(code);
  }
  return bytes;
}

TEST(KeyFromName, GivesOneByteOrZeroAndTheScanCode) {
  struct Case {
    const char* name;
    std::string key;
  };
  const Case cases[] = {
      {"Enter", Bytes({13})},
      {"Escape", Bytes({27})},
      {"Backspace", Bytes({8})},
      {"Tab", Bytes({9})},
      {"Up", Bytes({0, 72})},
      {"Down", Bytes({0, 80})},
      {"Left", Bytes({0, 75})},
      {"Right", Bytes({0, 77})},
      {"Home", Bytes({0, 71})},
      {"End", Bytes({0, 79})},
      {"PgUp", Bytes({0, 73})},
      {"PgDn", Bytes({0, 81})},
      {"Ins", Bytes({0, 82})},
      {"Del", Bytes({0, 83})},
      {"F1", Bytes({0, 59})},
      {"F2", Bytes({0, 60})},
      {"F3", Bytes({0, 61})},
      {"F4", Bytes({0, 62})},
      {"F5", Bytes({0, 63})},
      {"F6", Bytes({0, 64})},
      {"F7", Bytes({0, 65})},
      {"F8", Bytes({0, 66})},
      {"F9", Bytes({0, 67})},
      {"F10", Bytes({0, 68})},
      {"F11", Bytes({0, 133})},
      {"F12", Bytes({0, 134})},
      // Names in any case.
      {"ENTER", Bytes({13})},
      {"escape", Bytes({27})},
      {"pGdN", Bytes({0, 81})},
      {"f12", Bytes({0, 134})},
      {"DEL", Bytes({0, 83})},
      // A single character is itself, its case kept.
      {"a", "a"},
      {"A", "A"},
      {" ", " "},
      {"#", "#"},
      {"f", "f"},
      {"~", "~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Key> key = KeyFromName(c.name);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(*key, c.key);
  }
}

TEST(KeyFromName, RefusesEveryOtherName) {
  for (const char* name :
       {"", "F0", "F13", "F01", "F1 ", "F+1", "Foo", "Enterx", "up arrow", "Space", "ab", "Esc"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(KeyFromName(name).has_value());
  }
}

TEST(PollKey, ReturnsTheEmptyStringAtOnceWhenNoKeyIsQueued) {
  HeadlessMachine run;
  const uint64_t before = run.host.NowMs();
  EXPECT_EQ(PollKey(run.machine), "");
  EXPECT_EQ(run.host.NowMs(), before + 1);  // one poll, no wait
  EXPECT_TRUE(run.TraceLines().empty());
}

TEST(PollKey, TakesQueuedKeysOneAPollInOrder) {
  HeadlessMachine run;
  const std::string queued[] = {Bytes({0, 72}),  Bytes({27}), "a",
                                Bytes({0, 134}), Bytes({0}),  Bytes({255})};
  for (const std::string& key : queued) {
    run.machine.keyboard.keys.push_back(key);
  }
  for (const std::string& key : queued) {
    EXPECT_EQ(PollKey(run.machine), key);
  }
  EXPECT_EQ(PollKey(run.machine), "");
  // The trace shows the bytes each poll took, at the poll's time.
  EXPECT_EQ(run.TraceLines(), (std::vector<std::string>{"1 key 0 72", "2 key 27", "3 key 97",
                                                        "4 key 0 134", "5 key 0", "6 key 255"}));
}

}  // namespace
