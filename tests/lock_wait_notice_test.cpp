// The notice in a long wait for the list's lock: once, after a second of waiting, and not at all
// when the lock comes sooner. The lock's tries fail through the file-system seam, on a clock that
// moves only while the wait sleeps.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "list_support.h"
#include "platform/files/file_lock.h"
#include "platform/program_end.h"

namespace {

class BusyLockFileSystem : public platform::FileSystem {
 public:
  uint64_t free_at_ms = 0;  // the lock is held until the clock reaches this; 0: always held
  uint64_t now_ms = 5000;
  int Flock(int fd, int operation) override {
    if (free_at_ms == 0 || now_ms < free_at_ms) {
      errno = EWOULDBLOCK;
      return -1;
    }
    return FileSystem::Flock(fd, operation);
  }
  uint64_t MonotonicMs() override { return now_ms; }
  void SleepMs(uint32_t ms) override { now_ms += ms; }
};

BusyLockFileSystem* current_fs = nullptr;
struct Notice {
  std::string name;
  uint64_t at_ms;  // the clock when it came
};
std::vector<Notice> notices;

void RecordNotice(const std::string& name) {
  notices.push_back({name, current_fs->now_ms});
}

TEST(LockWaitNotice, ComesOnceAfterASecondOfWaitingAndNotWhenTheLockComesSooner) {
  struct Case {
    const char* name;
    uint64_t held_ms;  // how long the lock stays held after the wait begins; 0: for good
    int status;
    size_t notices;
  };
  const Case cases[] = {
      {"let go after half a second", 500, 0, 0},
      {"let go after three seconds", 3000, 0, 1},
      {"held for good", 0, platform::kPermissionDenied, 1},
  };
  platform::SetLockWaitNotice(&RecordNotice);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const list_test::TempDir dir;
    list_test::WriteBytes(dir.File("desktop"), "1,2,\"a\",\"b\",\"c\",0\r\n");
    BusyLockFileSystem fs;
    const uint64_t start_ms = fs.now_ms;
    fs.free_at_ms = c.held_ms == 0 ? 0 : start_ms + c.held_ms;
    current_fs = &fs;
    notices.clear();
    EXPECT_EQ(list_test::RunFinish(dir.Path(), fs).status, c.status);
    ASSERT_EQ(notices.size(), c.notices);
    if (c.notices > 0) {
      EXPECT_EQ(notices[0].name, "desktop");
      // At the first try after the second: the tries are a few milliseconds apart.
      EXPECT_GE(notices[0].at_ms, start_ms + platform::kLockNoticeMs);
      EXPECT_LE(notices[0].at_ms, start_ms + platform::kLockNoticeMs + 10);
    }
  }
  platform::SetLockWaitNotice(nullptr);
  current_fs = nullptr;
}

}  // namespace
