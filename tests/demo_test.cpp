// The demo: the sample list keeps the shape the wizard writes, its scripts still walk through the
// three pages with wizard-replay, and the pictures they make show the pages as laid out.
#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "page_look.h"
#include "png_reader.h"
#include "replay_process.h"
#include "temp_dir.h"
#include "test_palette.h"

namespace wizard_test {
namespace {

const std::filesystem::path kDemo = SOURCE_DIR "/demo";

// The colours the wizard draws with; a picture shows each as the test palette gives it.
constexpr int kWizardColours[] = {kBlack, kBlue, kLightGrey, kDarkGrey, kWhite};

// The picture as palette indices, compared with the expected screen.
::testing::AssertionResult PictureShows(const std::filesystem::path& path,
                                        const ExpectedScreen& expected) {
  PngPicture picture;
  std::string error;
  if (!ReadPng(path.string(), picture, error)) {
    return ::testing::AssertionFailure() << error;
  }
  if (picture.width != platform::kScreenWidth || picture.height != platform::kScreenHeight) {
    return ::testing::AssertionFailure()
           << path << " is " << picture.width << "x" << picture.height;
  }
  auto screen = std::make_unique<platform::Surface>();
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      const int* shown = nullptr;
      for (const int& index : kWizardColours) {
        shown = kPictureColours[index] == picture.At(x, y) ? &index : shown;
      }
      if (shown == nullptr) {
        return ::testing::AssertionFailure()
               << path << ": colour " << std::hex << picture.At(x, y) << std::dec << " at (" << x
               << ", " << y << ") is none the wizard draws with";
      }
      screen->Set(x, y, static_cast<uint8_t>(*shown));
    }
  }
  return pixel_expect::ScreenMatches(*screen, expected);
}

struct Shot {
  std::string name;
  const PageLook& look;
  std::string field_text;
};

struct DemoScript {
  std::string file;
  std::string new_record;
  std::vector<Shot> shots;
};

// What each demo script is to do; a script added without an entry here fails the test below.
const std::vector<DemoScript>& DemoScripts() {
  static const std::vector<DemoScript> scripts = {
      {"add-shortcut.script",
       "500,460,\"C:\\ICONS\\CHESS.ICO\",\"Chess\",\"C:\\GAMES\\CHESS\\CHESS.EXE /EASY\",0\r\n",
       {{"page-1-command-line.png", CommandLineLook(), "C:\\GAMES\\CHESS\\CHESS.EXE /EASY"},
        {"page-2-name.png", NameLook(), "Chess"},
        {"page-3-icon.png", IconLook(), "C:\\ICONS\\CHESS.ICO"},
        {"final.png", IconLook(), "C:\\ICONS\\CHESS.ICO"}}},
  };
  return scripts;
}

struct SampleRecord {
  int first = 0, second = 0;
  std::string texts[3];  // icon path, name, command line
};

// One record in the form the wizard writes: int,int,"text","text","text",0 and CR LF. Returns
// the bytes after it, or nothing when `list` does not start with such a record.
std::optional<std::string_view> ParseRecord(std::string_view list, SampleRecord& record) {
  auto integer = [&list](int& value) {
    const auto [end, error] = std::from_chars(list.data(), list.data() + list.size(), value);
    if (error != std::errc() || end == list.data() + list.size() || *end != ',') {
      return false;
    }
    list.remove_prefix(static_cast<size_t>(end - list.data()) + 1);
    return true;
  };
  auto text = [&list](std::string& value) {
    const size_t close = list.size() > 1 && list[0] == '"' ? list.find('"', 1) : list.npos;
    if (close == list.npos || close + 1 >= list.size() || list[close + 1] != ',') {
      return false;
    }
    value = std::string(list.substr(1, close - 1));
    list.remove_prefix(close + 2);
    return true;
  };
  if (!integer(record.first) || !integer(record.second) || !text(record.texts[0]) ||
      !text(record.texts[1]) || !text(record.texts[2]) || list.substr(0, 3) != "0\r\n") {
    return std::nullopt;
  }
  return list.substr(3);
}

// Every record as the wizard writes it, each one's integers following from the record before:
// the first +100, the second the first before +60. Names fit the name field's ten characters.
TEST(Demo, SampleListHasTheWizardsRecordForm) {
  const std::string list = TempDir::ReadBytes(kDemo / "desktop");
  std::string_view rest = list;
  std::vector<SampleRecord> records;
  while (!rest.empty()) {
    SampleRecord record;
    const std::optional<std::string_view> after = ParseRecord(rest, record);
    ASSERT_TRUE(after) << "not a record at byte " << (list.size() - rest.size());
    EXPECT_LE(record.texts[1].size(), 10u) << record.texts[1];
    if (!records.empty()) {
      EXPECT_EQ(record.first, records.back().first + 100);
      EXPECT_EQ(record.second, records.back().first + 60);
    }
    records.push_back(record);
    rest = *after;
  }
  EXPECT_GE(records.size(), 2u);
}

TEST(Demo, EveryScriptHasItsExpectations) {
  for (const auto& entry : std::filesystem::directory_iterator(kDemo)) {
    if (entry.path().extension() == ".script") {
      const std::string file = entry.path().filename().string();
      bool known = false;
      for (const DemoScript& script : DemoScripts()) {
        known = known || script.file == file;
      }
      EXPECT_TRUE(known) << file;
    }
  }
}

// Each script on a scratch copy of the sample list: exit 0, its shots show the pages with the
// typed texts, and the list gains exactly the one record.
TEST(Demo, ScriptsRunOnACopyOfTheSampleList) {
  const std::string sample = TempDir::ReadBytes(kDemo / "desktop");
  ASSERT_FALSE(sample.empty());
  for (const DemoScript& script : DemoScripts()) {
    SCOPED_TRACE(script.file);
    TempDir folder;
    folder.Write("desktop", sample);
    const ReplayResult run =
        RunReplay(folder.Path(), {"--shots", "shots", (kDemo / script.file).string()});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(folder.Read("desktop"), sample + script.new_record);
    for (const Shot& shot : script.shots) {
      SCOPED_TRACE(shot.name);
      EXPECT_TRUE(PictureShows(folder / "shots" / shot.name,
                               PageScreenWithField(shot.look, shot.field_text)));
    }
  }
}

// The pictures shown in the documentation are the pages as laid out, with the demo's texts.
TEST(Demo, CheckedInPicturesShowThePages) {
  for (const DemoScript& script : DemoScripts()) {
    for (const Shot& shot : script.shots) {
      if (shot.name.rfind("page-", 0) == 0) {
        SCOPED_TRACE(shot.name);
        EXPECT_TRUE(PictureShows(std::filesystem::path(SOURCE_DIR) / "docs/pictures" / shot.name,
                                 PageScreenWithField(shot.look, shot.field_text)));
      }
    }
  }
}

// make-pictures run from a copy of demo/ writes the three pictures into that copy's tree and
// leaves the sample list as it was.
TEST(Demo, MakePicturesWritesThePagePictures) {
  TempDir tree;
  std::filesystem::copy(kDemo, tree / "demo", std::filesystem::copy_options::recursive);
  ChildOptions options;
  options.stdout_path = (tree / "output").string();
  options.stderr_path = options.stdout_path;
  ChildProcess make_pictures({(tree / "demo/make-pictures").string(), WIZARD_REPLAY}, options);
  ASSERT_EQ(make_pictures.Wait(), 0) << tree.Read("output");
  EXPECT_EQ(tree.Read("demo/desktop"), TempDir::ReadBytes(kDemo / "desktop"));
  for (const Shot& shot : DemoScripts().front().shots) {
    if (shot.name.rfind("page-", 0) == 0) {
      SCOPED_TRACE(shot.name);
      EXPECT_TRUE(PictureShows(tree / "docs/pictures" / shot.name,
                               PageScreenWithField(shot.look, shot.field_text)));
    }
  }
}

}  // namespace
}  // namespace wizard_test
