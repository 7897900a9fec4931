// The wizard driven as a user drives it, through the headless backend: the pages, their buttons
// and fields, the keys, and what ends up in the list file "desktop".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_look.h"
#include "temp_dir.h"
#include "wizard_run.h"

namespace wizard_test {
namespace {

// Two records as the wizard writes them; the next one starts with 300 and 260.
const std::string kList =
    "100,60,\"shortcut\",\"Editor\",\"EDIT.COM\",0\r\n"
    "200,160,\"C:\\ICONS\\DISK.ICO\",\"Files\",\"FM.EXE /A\",0\r\n";

std::string NewRecord(const std::string& icon, const std::string& name,
                      const std::string& command) {
  return "300,260,\"" + icon + "\",\"" + name + "\",\"" + command + "\",0\r\n";
}

// Presses inside the targets, and the way to each page with nothing typed.
const std::string kWideField = "200 185";  // the first and third page's field
const std::string kNameField = "150 155";
const std::string kForward = "380 300";  // "Next >" and "Finish"
const std::string kCancel = "250 300";
const std::string kPressForward = "click " + kForward + "\n";
const std::string kToName = kPressForward;
const std::string kToIcon = kPressForward + kPressForward;

struct Page {
  const char* name;
  std::string way;  // script steps that lead to the page
  int hides_on_the_way;
  std::string field;
  const PageLook& look;
};

const std::vector<Page>& Pages() {
  static const std::vector<Page> pages = {
      {"command-line page", "", 0, kWideField, CommandLineLook()},
      {"name page", kToName, 1, kNameField, NameLook()},
      {"icon page", kToIcon, 2, kWideField, IconLook()},
  };
  return pages;
}

std::string Entry(const std::string& field, const std::string& text) {
  return "click " + field + "\n" + (text.empty() ? "" : "type " + text + "\n") + "key Enter\n";
}

class WizardRun : public ::testing::Test {
 protected:
  void SetUp() override { folder_.Write("desktop", kList); }

  RunResult Run(const std::string& script) { return RunScript(folder_.Path(), script); }
  std::string List() const { return folder_.Read("desktop"); }
  std::vector<std::string> Names() const { return FolderNames(folder_.Path()); }

  TempDir folder_;
};

// The whole road: a command line, a name, the icon field left alone, "Finish". The record takes
// the texts of all three pages and the default icon; the icon page stays on screen and the
// pointer hidden until the end.
TEST_F(WizardRun, RoadOfOneRunAppendsOneRecord) {
  const RunResult run =
      Run(Entry(kWideField, "C:\\APPS\\EDIT.EXE /R") + kToName + Entry(kNameField, "Editor") +
          kPressForward + kPressForward + "wait 2\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.End(), "end normal");
  EXPECT_EQ(List(), kList + NewRecord("shortcut", "Editor", "C:\\APPS\\EDIT.EXE /R"));
  EXPECT_EQ(Names(), std::vector<std::string>{"desktop"});
  EXPECT_FALSE(run.pointer_visible);
  EXPECT_TRUE(pixel_expect::ScreenMatches(run.screen, PageScreen(IconLook())));
}

struct FinishCase {
  const char* name;
  std::string command_steps;
  std::string name_steps;
  std::string icon_steps;
  std::string finish_steps;
  std::string icon, shortcut_name, command;  // the record's texts
};

TEST_F(WizardRun, FinishWritesTheTextsOfAllPages) {
  const std::string command_done = Entry(kWideField, "EDIT.COM /B");
  const std::string name_done = Entry(kNameField, "Notes");
  const std::string finish = kPressForward;
  const FinishCase cases[] = {
      {"nothing typed anywhere", "", "", "", finish, "shortcut", "", ""},
      {"icon field left alone", command_done, name_done, "", finish, "shortcut", "Notes",
       "EDIT.COM /B"},
      {"Enter on an empty icon field", command_done, name_done, Entry(kWideField, ""), finish,
       "shortcut", "Notes", "EDIT.COM /B"},
      {"icon path of spaces kept as typed", command_done, name_done, Entry(kWideField, "   "),
       finish, "   ", "Notes", "EDIT.COM /B"},
      {"second click empties the icon path", command_done, name_done,
       Entry(kWideField, "A.ICO") + Entry(kWideField, ""), finish, "shortcut", "Notes",
       "EDIT.COM /B"},
      {"typed icon path", command_done, name_done, Entry(kWideField, "C:\\ICONS\\NOTE.ICO"), finish,
       "C:\\ICONS\\NOTE.ICO", "Notes", "EDIT.COM /B"},
      {"comma in a text", Entry(kWideField, "COPY A,B"), Entry(kNameField, "a,b"), "", finish,
       "shortcut", "a,b", "COPY A,B"},
      {"ten-character name, the rest refused", command_done, Entry(kNameField, "Calculator+X"), "",
       finish, "shortcut", "Calculator", "EDIT.COM /B"},
      {"Finish dragged off before release", command_done, name_done, "",
       "move " + kForward + "\ndown\nmove 380 400\nup\n", "shortcut", "Notes", "EDIT.COM /B"},
      {"button held over the field through Enter opens a new entry",
       "move " + kWideField + "\ndown\ntype FIRST\nkey Enter\nup\ntype SECOND\nkey Enter\n",
       name_done, "", finish, "shortcut", "Notes", "SECOND"},
      {"keys typed while pages wait are dropped",
       "type zz\nkey Backspace\n" + command_done + "type yy\n",
       "type xx\nkey Up\n" + name_done + "type ww\n",
       "type vv\n" + Entry(kWideField, "I.ICO") + "type uu\n", finish, "I.ICO", "Notes",
       "EDIT.COM /B"},
  };
  for (const FinishCase& test : cases) {
    SCOPED_TRACE(test.name);
    folder_.Write("desktop", kList);
    const RunResult run = Run(test.command_steps + kPressForward + test.name_steps + kPressForward +
                              test.icon_steps + test.finish_steps + "wait 2\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.End(), "end normal");
    EXPECT_EQ(List(), kList + NewRecord(test.icon, test.shortcut_name, test.command));
    EXPECT_EQ(Names(), std::vector<std::string>{"desktop"});
  }
}

// Every way out of a page short of "Finish" ends the program normally and writes nothing; the
// page is still on screen as it was drawn.
TEST_F(WizardRun, CancelAndEscapeEndEveryPageWithoutWriting) {
  struct Way {
    const char* name;
    std::string steps;
    bool pointer_visible;
  };
  const Way ways[] = {
      {"Cancel", "click " + kCancel + "\n", false},
      {"Cancel dragged off before release", "move " + kCancel + "\ndown\nmove 250 400\nup\n",
       false},
      {"Escape", "key Escape\n", true},
      {"Escape with the button held outside every target", "move 300 250\ndown\nkey Escape\n",
       true},
      {"Escape after text typed while waiting", "type abc\nkey Escape\n", true},
  };
  for (const Page& page : Pages()) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(page.name) + ", " + way.name);
      const RunResult run = Run(page.way + way.steps + "wait 4\n");
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.End(), "end normal");
      EXPECT_EQ(run.pointer_visible, way.pointer_visible);
      EXPECT_EQ(List(), kList);
      EXPECT_EQ(Names(), std::vector<std::string>{"desktop"});
      EXPECT_TRUE(pixel_expect::ScreenMatches(run.screen, PageScreen(page.look)));
    }
  }
}

// The field refuses Escape; only the page's own key poll ends on it.
TEST_F(WizardRun, EscapeInsideTheFieldDoesNotEndThePage) {
  for (const Page& page : Pages()) {
    SCOPED_TRACE(page.name);
    const RunResult run =
        Run(page.way + "click " + page.field + "\nkey Escape\ntype ok\nkey Enter\nwait 4\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.End(), "end script");
    EXPECT_TRUE(pixel_expect::ScreenMatches(run.screen, PageScreenWithField(page.look, "ok")));
    EXPECT_EQ(List(), kList);
  }
}

// The bottom rows of a field box and the right columns of a button are drawn but do not respond.
// A press that responds hides the pointer; one that does not leaves the page exactly as drawn.
TEST_F(WizardRun, DeadPixelsOfFieldsAndButtons) {
  struct Press {
    size_t page;
    int x, y;
    bool responds;
  };
  const Press presses[] = {
      // first page: field hit x 110-414, y 180-190 of the box (110,180)-(414,192)
      {0, 110, 191, false},
      {0, 262, 192, false},
      {0, 414, 192, false},
      {0, 110, 190, true},
      {0, 414, 180, true},
      // "Next >" drawn to x 440, hit to 435; "Cancel" drawn to 310, hit to 305
      {0, 436, 288, false},
      {0, 438, 300, false},
      {0, 440, 311, false},
      {0, 435, 311, true},
      {0, 306, 288, false},
      {0, 310, 311, false},
      {0, 305, 311, true},
      // name page: field hit x 110-190, y 150-160 of the box (110,150)-(206,162)
      {1, 110, 161, false},
      {1, 150, 162, false},
      {1, 191, 150, false},
      {1, 206, 156, false},
      {1, 190, 160, true},
      {1, 110, 150, true},
      {1, 437, 299, false},
      {1, 307, 299, false},
      // icon page
      {2, 300, 191, false},
      {2, 414, 192, false},
      {2, 414, 190, true},
      {2, 439, 295, false},
      {2, 308, 295, false},
  };
  for (const Press& press : presses) {
    const Page& page = Pages()[press.page];
    SCOPED_TRACE(std::string(page.name) + " at (" + std::to_string(press.x) + ", " +
                 std::to_string(press.y) + ")");
    const RunResult run = Run(page.way + "click " + std::to_string(press.x) + " " +
                              std::to_string(press.y) + "\nwait 4\n");
    if (press.responds) {
      EXPECT_GT(run.Count("hide"), page.hides_on_the_way);
    } else {
      EXPECT_EQ(run.Count("hide"), page.hides_on_the_way);
      EXPECT_EQ(run.End(), "end script");
      EXPECT_TRUE(pixel_expect::ScreenMatches(run.screen, PageScreen(page.look)));
    }
  }
}

// A press on "Next >" counts however it ends, and the held button starts a press wherever the
// pointer arrives.
TEST_F(WizardRun, PressesOnNextThatStillAdvance) {
  const std::string dragged_off = "move " + kForward + "\ndown\nmove 380 400\nup\n";
  const std::string moved_on = "move 300 250\ndown\nmove " + kForward + "\nup\n";
  struct Case {
    const char* name;
    std::string steps;
    const PageLook& arrives_at;
  };
  const Case cases[] = {
      {"first page, dragged off", dragged_off, NameLook()},
      {"first page, held button moved onto it", moved_on, NameLook()},
      {"name page, dragged off", kToName + dragged_off, IconLook()},
      {"name page, held button moved onto it", kToName + moved_on, IconLook()},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const RunResult run = Run(test.steps + "wait 4\n");
    EXPECT_EQ(run.End(), "end script");
    EXPECT_TRUE(run.pointer_visible);
    EXPECT_TRUE(pixel_expect::ScreenMatches(run.screen, PageScreen(test.arrives_at)));
  }
}

// Keys typed while a page waits are read there and dropped: the field shows only what was typed
// after it opened, on this page and on the next.
TEST_F(WizardRun, KeysTypedWhileAPageWaitsNeverReachAField) {
  const std::string stray = "type ab1\nkey Tab\nkey F1\nkey Backspace\n";
  struct Case {
    const char* name;
    std::string steps;
    const PageLook& look;
  };
  const Case cases[] = {
      {"first page", stray + Entry(kWideField, "ok"), CommandLineLook()},
      {"name page", kToName + stray + Entry(kNameField, "ok"), NameLook()},
      {"icon page", kToIcon + stray + Entry(kWideField, "ok"), IconLook()},
      {"typed on the name page, field opened on the icon page",
       kToName + stray + kPressForward + Entry(kWideField, "ok"), IconLook()},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const RunResult run = Run(test.steps + "wait 4\n");
    EXPECT_EQ(run.End(), "end script");
    EXPECT_TRUE(pixel_expect::ScreenMatches(run.screen, PageScreenWithField(test.look, "ok")));
  }
}

// With the left button still held over the field when Enter ends an entry, the next pass opens a
// new entry from an empty box: what is typed then replaces the first text.
TEST_F(WizardRun, HeldButtonOverTheFieldOpensANewEntryAfterEnter) {
  for (const Page& page : Pages()) {
    SCOPED_TRACE(page.name);
    const RunResult run = Run(page.way + "move " + page.field +
                              "\ndown\ntype first\nkey Enter\nup\ntype again\nkey Enter\nwait 4\n");
    EXPECT_EQ(run.End(), "end script");
    EXPECT_EQ(run.Count("hide"), page.hides_on_the_way + 2);
    EXPECT_TRUE(pixel_expect::ScreenMatches(run.screen, PageScreenWithField(page.look, "again")));
  }
}

// The pages read the mouse as it is at each request, never a history of it: the entry field reads
// no mouse, and once Enter ends it the page goes on with its tests against the pointer and the
// buttons as they are then. What the buttons did during the entry is not played back.
TEST_F(WizardRun, AfterAnEntryThePageSeesTheMouseAsItIsThen) {
  struct Case {
    const char* name;
    std::string steps;
    const PageLook& look;  // the page on screen at the end
    std::string field;     // the text its field shows
    const char* end;
    int hides;
  };
  const std::string open = "click 150 185\n";  // the first and third page's field
  const Case cases[] = {
      {"Enter with the pointer moved onto \"Next >\" during the entry",
       open + "move 350 300\nkey Enter\n", NameLook(), "", "end script", 2},
      {"\"Cancel\" clicked during the entry, the pointer moved away before Enter",
       open + "type abc\nclick 250 300\nmove 500 400\nkey Enter\n", CommandLineLook(), "abc",
       "end script", 1},
      {"... and then Escape",
       open + "type abc\nclick 250 300\nmove 500 400\nkey Enter\nkey Escape\n", CommandLineLook(),
       "abc", "end normal", 1},
      {"the field clicked during the entry, the pointer resting on it after Enter",
       open + "type ab\nclick 150 185\nkey Enter\ntype cd\n", CommandLineLook(), "ab", "end script",
       1},
      {"\"Finish\" clicked during the entry, the pointer moved away before Enter",
       kToIcon + open + "type X.ICO\nclick 380 300\nmove 500 400\nkey Enter\n", IconLook(), "X.ICO",
       "end script", 3},
      {"\"Next >\" clicked during the entry, the pointer still on it at Enter",
       open + "type abc\nclick 380 300\nkey Enter\n", NameLook(), "", "end script", 2},
      {"the button pressed during the entry and still held over the field at Enter",
       open + "type ab\ndown\nkey Enter\nup\ntype cd\nkey Enter\n", CommandLineLook(), "cd",
       "end script", 2},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    folder_.Write("desktop", kList);
    const RunResult run = Run(test.steps + "wait 4\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.End(), test.end);
    EXPECT_EQ(run.Count("hide"), test.hides);
    EXPECT_EQ(List(), kList);
    EXPECT_TRUE(pixel_expect::ScreenMatches(
        run.screen,
        test.field.empty() ? PageScreen(test.look) : PageScreenWithField(test.look, test.field)));
  }
}

}  // namespace
}  // namespace wizard_test
