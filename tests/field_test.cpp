#include "toolkit/field.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "painted_screen.h"
#include "pixel_expect.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/script.h"
#include "platform/keyboard.h"
#include "platform/program_end.h"
#include "recording_host.h"
#include "script_steps.h"
#include "widget_look.h"

using toolkit::DrawFieldBox;
using toolkit::EditField;

namespace {

using pixel_expect::ExpectedScreen;
using pixel_expect::PixelsAre;
using pixel_expect::ScreenMatches;
using platform::CharacterKey;
using platform::ExtendedKey;
using platform::Key;
using platform::headless::ScriptStep;
using script_steps::KeySteps;
using widget_look::PaintFieldBox;

struct Field {
  int x, y, width, max_length;
};

constexpr Field kNameField{110, 150, 10, 10};
constexpr Field kCommandField{110, 180, 38, 100};

// The box of `width` cells showing `shown` (cursor included) from x + 3.
ExpectedScreen ExpectedField(const platform::Surface& before, int x, int y, int width,
                             const std::string& shown) {
  ExpectedScreen expected(before);
  PaintFieldBox(expected, x, y, width).Text(shown, x + 3, y + 3, 0);
  return expected;
}

std::string BoxEvent(int x, int y, int width) {
  return DrawnEvent(x, y, x + 8 * width, y + 12);
}

// A redraw clears (x + 1, y + 1)-(x + W - 2, y + 10) and draws nothing outside it.
std::string TextAreaEvent(int x, int y, int width) {
  return DrawnEvent(x + 1, y + 1, x + 8 * width - 2, y + 10);
}

std::string KeyEvent(const Key& key) {
  std::string event = "key";
  for (const char byte : key) {
    event += ' ' + std::to_string(static_cast<uint8_t>(byte));
  }
  return event;
}

const std::string kTone = "tone 2000 0.5";
const Key kEnterKey = CharacterKey(13);
const Key kBackspaceKey = CharacterKey(8);
const Key kEscapeKey = CharacterKey(27);

std::vector<Key> Keys(const std::string& typed) {
  std::vector<Key> keys;
  for (const char c : typed) {
    keys.push_back(Key(1, c));
  }
  return keys;
}

// Keys are strings, so this joins lists of events too.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each character typed with room left: the key taken, then the text area redrawn.
std::vector<std::string> TypedEvents(const std::string& typed, const std::string& area) {
  std::vector<std::string> events;
  for (const char c : typed) {
    events.push_back(KeyEvent(Key(1, c)));
    events.push_back(area);
  }
  return events;
}

class EditFieldTest : public PaintedScreenTest {
 protected:
  // Runs one entry on a fresh machine, one scripted key every 16 ms. Returns whether EditField
  // returned; when the keys run out first, the host ends the program instead.
  bool Run(const Field& field, const std::vector<Key>& keys) {
    Restart(KeySteps(keys));
    Host().keep_screens = true;
    Host().Watch(M());
    width_ = static_cast<int16_t>(field.width);
    bool returned = false;
    try {
      EditField(M(), static_cast<int16_t>(field.x), static_cast<int16_t>(field.y), width_,
                static_cast<int16_t>(field.max_length));
      returned = true;
    } catch (const platform::ProgramEnd& end) {
      EXPECT_EQ(platform::EndEvent(end), "end script");
    }
    Host().NoteDrawing(M());
    return returned;
  }

  // The events after the box and the first cursor were drawn.
  std::vector<std::string> EventsAfterBox(const Field& field, int box_width) {
    const std::vector<std::string>& events = Host().Events();
    EXPECT_FALSE(events.empty());
    if (events.empty()) {
      return {};
    }
    EXPECT_EQ(events.front(), BoxEvent(field.x, field.y, box_width));
    return {events.begin() + 1, events.end()};
  }

  const std::string& Result() { return M().shared.fieldResult; }

  int16_t width_ = 0;
};

TEST_F(EditFieldTest, WidthIsWidenedOnlyWhenItEqualsTheMaximumLength) {
  struct Case {
    int width, max_length, drawn_width;
  };
  for (const Case& c : std::vector<Case>{{10, 10, 12},
                                         {38, 100, 38},
                                         {12, 10, 12},
                                         {11, 10, 11},
                                         {0, 0, 2},
                                         {3, 3, 5},
                                         {5, 3, 5}}) {
    SCOPED_TRACE(std::to_string(c.width) + "/" + std::to_string(c.max_length));
    const Field field{110, 150, c.width, c.max_length};
    ASSERT_TRUE(Run(field, {kEnterKey}));
    EXPECT_EQ(width_, c.drawn_width);
    EXPECT_EQ(Host().Events().front(), BoxEvent(field.x, field.y, c.drawn_width));
    EXPECT_TRUE(ScreenMatches(Screen(), ExpectedField(Before(), 110, 150, c.drawn_width, "")));
  }
}

TEST_F(EditFieldTest, FirstCursorIsDrawnInTheNewBox) {
  EXPECT_FALSE(Run(kNameField, {}));
  ASSERT_FALSE(Host().Screens().empty());
  EXPECT_TRUE(ScreenMatches(Host().Screens()[0], ExpectedField(Before(), 110, 150, 12, "_")));
  EXPECT_EQ(Host().Events(), std::vector<std::string>{BoxEvent(110, 150, 12)});
}

struct SequenceCase {
  const char* name;
  Field field;
  std::vector<Key> keys;
  bool returns;
  std::string result;
  // After the box: keys taken, drawing ("area" for the text area), tones.
  std::vector<std::string> events;
};

TEST_F(EditFieldTest, KeysRedrawsAndTones) {
  const std::string name_area = TextAreaEvent(110, 150, 12);
  const std::string command_area = TextAreaEvent(110, 180, 38);
  const std::vector<SequenceCase> cases = {
      {"Backspace on empty redraws nothing and sounds nothing",
       kNameField,
       {kBackspaceKey, kEnterKey},
       true,
       "",
       {"key 8", "key 13", name_area}},
      {"Enter on empty", kNameField, {kEnterKey}, true, "", {"key 13", name_area}},
      {"ten characters on the name page, an eleventh, then Backspace", kNameField,
       Keys("abcdefghijk") + std::vector<Key>{kBackspaceKey, kEnterKey}, true, "abcdefghi",
       TypedEvents("abcdefghij", name_area) + std::vector<std::string>{kTone, "key 107", kTone,
                                                                       "key 8", name_area, "key 13",
                                                                       name_area}},
      {"codes 30 and 31 are typed",
       kNameField,
       {CharacterKey(30), CharacterKey(31), kEnterKey},
       true,
       "\x1e\x1f",
       {"key 30", name_area, "key 31", name_area, "key 13", name_area}},
      {"maximum length 0: every key but Enter sounds the tone",
       {110, 180, 38, 0},
       {CharacterKey('a'), kBackspaceKey, kEscapeKey, ExtendedKey(platform::kScanUp),
        CharacterKey('"'), kEnterKey},
       true,
       "",
       {"key 97", kTone, "key 8", kTone, "key 27", kTone, "key 0 72", kTone, "key 34", kTone,
        "key 13", command_area}},
      {"Escape does not end the entry",
       kNameField,
       {CharacterKey('a'), kEscapeKey},
       false,
       "a",
       {"key 97", name_area, "key 27"}},
      {"Escape on a full field sounds the tone",
       {110, 180, 38, 1},
       {CharacterKey('a'), kEscapeKey, kEnterKey},
       true,
       "a",
       {"key 97", command_area, kTone, "key 27", kTone, "key 13", command_area}},
      {"a paste longer than the room left fills the field with one tone; a key after it "
       "sounds its own",
       kNameField,
       Keys("abc") + std::vector<Key>{platform::kPasteBegins} + Keys("de\"fghijklmn") +
           std::vector<Key>{platform::kPasteEnds, CharacterKey('z'), kEnterKey},
       true, "abcdefghij",
       TypedEvents("abc", name_area) + std::vector<std::string>{"key 0 240"} +
           TypedEvents("de", name_area) + std::vector<std::string>{"key 34"} +
           TypedEvents("fghij", name_area) +
           std::vector<std::string>{kTone, "key 107", "key 108", "key 109", "key 110", "key 0 241",
                                    "key 122", kTone, "key 13", name_area}},
      {"a paste into a full field sounds once",
       {110, 180, 38, 1},
       {CharacterKey('a'), platform::kPasteBegins, CharacterKey('b'), CharacterKey('c'),
        platform::kPasteEnds, kEnterKey},
       true,
       "a",
       {"key 97", command_area, kTone, "key 0 240", "key 98", kTone, "key 99", "key 0 241",
        "key 13", command_area}},
      {"Backspace on a full field removes a character and sounds nothing",
       {110, 180, 38, 2},
       {CharacterKey('a'), CharacterKey('b'), kBackspaceKey, CharacterKey('c'), kEnterKey},
       true,
       "ac",
       {"key 97", command_area, "key 98", command_area, kTone, "key 8", command_area, "key 99",
        command_area, kTone, "key 13", command_area}},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int box_width = c.field.width == c.field.max_length ? c.field.width + 2 : c.field.width;
    EXPECT_EQ(Run(c.field, c.keys), c.returns);
    EXPECT_EQ(Result(), c.result);
    EXPECT_EQ(EventsAfterBox(c.field, box_width), c.events);
  }
}

TEST_F(EditFieldTest, TenCharacterNameFitsTheWidenedBox) {
  ASSERT_TRUE(Run(kNameField, Keys("abcdefghijk") + std::vector<Key>{kBackspaceKey, kEnterKey}));
  // Screens: the box, then one per redraw; the tenth key's redraw is the eleventh screen.
  ASSERT_EQ(Host().Screens().size(), 13U);
  EXPECT_TRUE(
      ScreenMatches(Host().Screens()[10], ExpectedField(Before(), 110, 150, 12, "abcdefghij_")));
  EXPECT_TRUE(
      ScreenMatches(Host().Screens()[11], ExpectedField(Before(), 110, 150, 12, "abcdefghi_")));
  EXPECT_TRUE(ScreenMatches(Screen(), ExpectedField(Before(), 110, 150, 12, "abcdefghi")));
  EXPECT_EQ(width_, 12);
}

// A key that is not taken as text: with room left it changes nothing at all; on a full field it
// sounds the tone and changes nothing else.
TEST_F(EditFieldTest, RefusedKeys) {
  const std::vector<Key> refused = {
      CharacterKey(0),
      CharacterKey(9),  // Tab
      CharacterKey(10),
      kEscapeKey,
      CharacterKey(29),
      CharacterKey('"'),
      CharacterKey(127),
      CharacterKey(128),
      CharacterKey(255),
      ExtendedKey(platform::kScanUp),
      ExtendedKey(platform::kScanLeft),
      ExtendedKey(platform::kScanDel),
      ExtendedKey(platform::kScanF1),
      ExtendedKey(platform::kScanF12),
  };
  const std::string name_area = TextAreaEvent(110, 150, 12);
  const std::string command_area = TextAreaEvent(110, 180, 38);
  for (const Key& k : refused) {
    SCOPED_TRACE(KeyEvent(k));

    ASSERT_TRUE(Run(kNameField,
                    Keys("ab") + std::vector<Key>{k} + Keys("c") + std::vector<Key>{kEnterKey}));
    EXPECT_EQ(Result(), "abc");
    EXPECT_EQ(EventsAfterBox(kNameField, 12),
              (std::vector<std::string>{"key 97", name_area, "key 98", name_area, KeyEvent(k),
                                        "key 99", name_area, "key 13", name_area}));

    const Field full{110, 180, 38, 2};
    ASSERT_TRUE(Run(full, Keys("ab") + std::vector<Key>{k, kEnterKey}));
    EXPECT_EQ(Result(), "ab");
    EXPECT_EQ(EventsAfterBox(full, 38),
              (std::vector<std::string>{"key 97", command_area, "key 98", command_area, kTone,
                                        KeyEvent(k), kTone, "key 13", command_area}));
    EXPECT_TRUE(ScreenMatches(Screen(), ExpectedField(Before(), 110, 180, 38, "ab")));
  }
}

// Every single byte but Enter and Backspace: taken exactly when it lies in 30..126 and is not a
// double quote.
TEST_F(EditFieldTest, AcceptedSingleBytes) {
  for (int code = 0; code < 256; ++code) {
    if (code == 8 || code == 13) {
      continue;
    }
    SCOPED_TRACE("code " + std::to_string(code));
    const Key k = CharacterKey(static_cast<uint8_t>(code));
    ASSERT_TRUE(Run(kNameField, {k, kEnterKey}));
    const bool accepted = code >= 30 && code <= 126 && code != '"';
    EXPECT_EQ(Result(), accepted ? k : "");
  }
}

TEST_F(EditFieldTest, TypedCharactersAreDrawnFromXPlus3) {
  const std::string typed = std::string("\x1e\x1f") + " A~_*";
  ASSERT_TRUE(Run(kCommandField, Keys(typed) + std::vector<Key>{kEnterKey}));
  EXPECT_EQ(Result(), typed);
  EXPECT_TRUE(ScreenMatches(Host().Screens()[typed.size()],
                            ExpectedField(Before(), 110, 180, 38, typed + "_")));
  EXPECT_TRUE(ScreenMatches(Screen(), ExpectedField(Before(), 110, 180, 38, typed)));
}

// Each redraw clears only the text area, one pixel inside the box's white fill on the right and at
// the bottom: paint the whole fill before the first key and see what is left of it.
TEST_F(EditFieldTest, RedrawClearsOnlyTheTextArea) {
  constexpr int kPaint = 12;
  Restart(KeySteps({CharacterKey('A'), kEnterKey}));
  Host().keep_screens = true;
  Host().before_request = [](platform::Machine& machine, int request) {
    if (request == 1) {
      for (int y = 151; y <= 161; ++y) {
        for (int x = 111; x <= 205; ++x) {
          machine.display.surface.Set(x, y, kPaint);
        }
      }
    }
  };
  Host().Watch(M());
  int16_t width = 10;
  EditField(M(), 110, 150, width, 10);
  Host().NoteDrawing(M());

  for (const std::string& shown : {std::string("A_"), std::string("A")}) {
    SCOPED_TRACE(shown);
    ExpectedScreen expected(Before());
    PaintFieldBox(expected, 110, 150, 12)
        .Rect(111, 151, 205, 161, kPaint)
        .Rect(111, 151, 204, 160, 15)
        .Text(shown, 113, 153, 0);
    const platform::Surface& screen = shown == "A" ? Screen() : Host().Screens()[1];
    EXPECT_TRUE(ScreenMatches(screen, expected));
  }
}

// On the 38-cell field the cleared area holds 37 cells. A text that needs more, with its cursor,
// shows its last 36 characters and the cursor from x + 3; after Enter the same 36 characters.
TEST_F(EditFieldTest, LongTextShowsItsEnd) {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  struct Case {
    int length;
    bool enter;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {36, false, alphabet.substr(0, 36) + "_"},  {36, true, alphabet.substr(0, 36)},
      {37, false, alphabet.substr(1, 36) + "_"},  {37, true, alphabet.substr(1, 36)},
      {50, false, alphabet.substr(14, 36) + "_"}, {50, true, alphabet.substr(14, 36)},
  };
  const std::string area = TextAreaEvent(110, 180, 38);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + (c.enter ? " and Enter" : ""));
    const std::string typed = alphabet.substr(0, static_cast<size_t>(c.length));
    std::vector<Key> keys = Keys(typed);
    if (c.enter) {
      keys.push_back(kEnterKey);
    }
    EXPECT_EQ(Run(kCommandField, keys), c.enter);
    EXPECT_EQ(Result(), typed);
    EXPECT_TRUE(ScreenMatches(Screen(), ExpectedField(Before(), 110, 180, 38, c.shown)));
    // Nothing is drawn outside the text area, at any key.
    for (const std::string& event : EventsAfterBox(kCommandField, 38)) {
      if (event.rfind("drawn", 0) == 0) {
        EXPECT_EQ(event, area);
      }
    }
  }
}

TEST_F(EditFieldTest, SecondEntryStartsFromAnEmptyBox) {
  Restart(KeySteps(Keys("abc") + std::vector<Key>{kEnterKey} + Keys("x") +
                   std::vector<Key>{kEnterKey}));
  Host().keep_screens = true;
  Host().Watch(M());
  int16_t width = 38;
  EditField(M(), 110, 180, width, 100);
  EXPECT_EQ(Result(), "abc");
  EXPECT_TRUE(ScreenMatches(Screen(), ExpectedField(Before(), 110, 180, 38, "abc")));

  Host().NoteDrawing(M());
  const size_t screens_before = Host().Screens().size();
  width = 38;
  EditField(M(), 110, 180, width, 100);
  Host().NoteDrawing(M());
  EXPECT_EQ(Result(), "x");
  ASSERT_GT(Host().Screens().size(), screens_before);
  // The first look at the keyboard sees the new box with the cursor alone.
  EXPECT_TRUE(
      ScreenMatches(Host().Screens()[screens_before], ExpectedField(Before(), 110, 180, 38, "_")));
  EXPECT_TRUE(ScreenMatches(Screen(), ExpectedField(Before(), 110, 180, 38, "x")));
}

class FieldBoxTest : public PaintedScreenTest {};

TEST_F(FieldBoxTest, SunkenBox) {
  struct Case {
    int x, y, width;
  };
  for (const Case& c : std::vector<Case>{{110, 150, 12}, {110, 180, 38}, {5, 7, 1}, {0, 0, 2}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " width " +
                 std::to_string(c.width));
    Repaint();
    DrawFieldBox(M(), static_cast<int16_t>(c.x), static_cast<int16_t>(c.y),
                 static_cast<int16_t>(c.width));
    ExpectedScreen expected(Before());
    EXPECT_TRUE(ScreenMatches(Screen(), PaintFieldBox(expected, c.x, c.y, c.width)));
    const int right = c.x + 8 * c.width;
    EXPECT_TRUE(PixelsAre(Screen(), Before(),
                          {
                              {c.x, c.y + 12, 8},  // the two dark-grey corners
                              {right, c.y, 8},
                              {c.x, c.y, 8},
                              {right, c.y + 12, 15},
                              {c.x + 1, c.y + 12, 15},
                              {right, c.y + 1, 15},
                              {c.x + 1, c.y + 1, 15},
                              {right - 1, c.y + 11, 15},
                              {right + 1, c.y + 6, pixel_expect::kUntouched},
                              {c.x + 3, c.y + 13, pixel_expect::kUntouched},
                          }));
  }
}

}  // namespace
