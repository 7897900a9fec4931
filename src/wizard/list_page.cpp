#include "wizard/list_page.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/keyboard.h"
#include "platform/program_end.h"
#include "platform/screen/palette.h"
#include "pointer/mouse.h"
#include "toolkit/button.h"
#include "toolkit/field.h"
#include "toolkit/shapes.h"
#include "toolkit/text.h"
#include "wizard/emulator_mounts.h"
#include "wizard/list_folder.h"
#include "wizard/list_search.h"
#include "wizard/page.h"
#include "wizard/pages.h"

namespace wizard {

using platform::Machine;
using pointer::MouseHide;
using pointer::MouseInRect;
using pointer::MouseShow;

namespace {

constexpr int16_t kLineX = 110;
constexpr int16_t kLineWidth = 8 * kListLineCells;
// A row answers a click from the row of pixels above its text to the one below it.
constexpr int16_t kRowHitTop = -1, kRowHitHeight = kListRowPitch - 1;

const char* const kEmptyPath = "Type the folder that holds the desktop list.";

// The folder rows' colour sets them apart from the page's text as something to click.
constexpr int16_t kRowColour = platform::kBlue;
constexpr int16_t kErrorColour = platform::kRed;

int16_t RowY(size_t row) {
  return static_cast<int16_t>(kListRowsY + kListRowPitch * row);
}

// Clears one line of the page's width and draws `text` on it.
void DrawLineOfText(Machine& machine, int16_t y, const std::string& text, int16_t colour) {
  toolkit::DrawSolid(machine, kLineX, y, kLineX + kLineWidth - 1, y + 7, platform::kLightGrey,
                     platform::kFilled);
  int16_t x = kLineX;
  toolkit::DrawText(machine, LastCharactersThatFit(text, kListLineCells), x, y, colour);
}

void DrawRows(Machine& machine, const std::vector<std::string>& folders) {
  if (folders.empty()) {
    DrawLineOfText(machine, RowY(0), kNoListFound, platform::kBlack);
    return;
  }
  for (size_t row = 0; row < folders.size(); ++row) {
    DrawLineOfText(machine, RowY(row), folders[row], kRowColour);
  }
}

// The field's box and its text shown after an entry: the page's own view of the chosen folder.
void ShowInField(Machine& machine, const PageLayout& layout, const std::string& text) {
  toolkit::RedrawFieldText(machine, kLineX, layout.field_y, layout.box_cells, text, false);
}

}  // namespace

ListFolderVerdict CheckFolderForThePage(const std::string& folder) {
  const FolderCheck check = CheckListFolder(folder);
  if (check.status == 0) {
    return {};
  }
  std::string words = check.list_path;
  if (check.failed_reading) {
    words += ":" + std::to_string(check.line) + ":" + std::to_string(check.column);
  }
  words += std::string(": ") + platform::ErrorMessage(check.status) + " (error " +
           std::to_string(check.status) + ")";
  return {check.status, words};
}

std::vector<std::string> FoldersWithListsHere() {
  std::vector<std::string> folders;
  for (const FoundListFolder& found : FindListFolders(
           EmulatorMountedFolders(SearchHomeFromEnvironment()), {},
           [](const std::string& folder) { return CheckListFolder(folder).status == 0; })) {
    folders.push_back(found.folder);
  }
  return folders;
}

PageLayout ListPageLayout() {
  // Page 1's places: its first line's place holds the question, its field the path.
  return {
      .title = "Desktop list",
      .lines = {{130, "Where is the desktop list?"}},
      .field_y = 180,
      .box_cells = 38,
      .hit_width = 304,
      .edit_width = 38,
      .max_length = 255,
      .forward_caption = "Next >",
  };
}

std::string LastCharactersThatFit(const std::string& text, size_t cells) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += static_cast<char>(byte);
      continue;
    }
    shown += '?';
    // The bytes that continue a UTF-8 character belong to the '?' already shown.
    if (byte >= 0xC0) {
      while (i + 1 < text.size() && (static_cast<uint8_t>(text[i + 1]) & 0xC0) == 0x80) {
        ++i;
      }
    }
  }
  return shown.size() > cells ? shown.substr(shown.size() - cells) : shown;
}

std::string FolderOfTypedPath(const std::string& typed, const std::string& home,
                              const std::string& current_folder) {
  if (typed.empty()) {
    return "";
  }
  std::string path = typed;
  if ((path == "~" || path.starts_with("~/")) && !home.empty()) {
    path = home + path.substr(1);
  }
  std::filesystem::path folder = std::filesystem::path(current_folder) / path;
  folder = folder.lexically_normal();
  if (folder.has_relative_path() && !folder.has_filename()) {
    folder = folder.parent_path();  // "dos/" names "dos"
  }
  struct stat status {};
  if (IsListName(folder.filename().c_str()) &&
      !(::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode))) {
    folder = folder.parent_path();
  }
  return folder.string();
}

std::string ListPage(Machine& machine, const ListPageOffer& offer,
                     const ListFolderChooser& choose) {
  const PageLayout layout = ListPageLayout();
  std::vector<std::string> folders = offer.folders;
  if (folders.size() > kListRowsShown) {
    folders.resize(kListRowsShown);
  }
  DrawPageBody(machine, layout);
  if (!offer.error.empty()) {
    DrawLineOfText(machine, kListErrorY, offer.error, kErrorColour);
  }
  DrawRows(machine, folders);
  MouseShow(machine);

  std::string typed;
  // A row answers the press that lands on it, once: held down, it is not chosen again.
  bool was_down = true;
  // Hands a folder to `choose`; true when it passed. A failure's words replace the error line.
  const auto chosen = [&](const std::string& folder) {
    const ListFolderVerdict verdict =
        folder.empty() ? ListFolderVerdict{-1, kEmptyPath} : choose(folder);
    if (verdict.status == 0) {
      return true;
    }
    DrawLineOfText(machine, kListErrorY, verdict.words, kErrorColour);
    return false;
  };
  for (;;) {
    int16_t left = 0, right = 0, pointer_x = 0, pointer_y = 0;
    pointer::MouseStatus(machine, left, right, pointer_x, pointer_y);
    const bool pressed_now = left == -1 && !was_down;
    was_down = left == -1;
    if (left == -1) {
      if (MouseInRect(machine, kLineX, layout.field_y, layout.hit_width, 10) == -1) {
        MouseHide(machine);
        int16_t width = layout.edit_width;
        toolkit::EditField(machine, kLineX, layout.field_y, width, layout.max_length);
        typed = machine.shared.fieldResult;
        MouseShow(machine);
      }
      for (size_t row = 0; row < folders.size() && pressed_now; ++row) {
        if (MouseInRect(machine, kLineX, static_cast<int16_t>(RowY(row) + kRowHitTop),
                        kLineWidth - 1, kRowHitHeight) == -1) {
          MouseHide(machine);
          typed = folders[row];
          ShowInField(machine, layout, typed);
          if (chosen(typed)) {
            return typed;
          }
          MouseShow(machine);
        }
      }
      if (MouseInRect(machine, kPageForwardX, kPageButtonY, kPageButtonHitWidth,
                      kPageButtonHitHeight) == -1) {
        MouseHide(machine);
        toolkit::PressButton(machine, kPageForwardX, kPageButtonY, layout.forward_caption);
        std::error_code no_folder;
        const std::string folder = FolderOfTypedPath(
            typed, HomeFolder(), std::filesystem::current_path(no_folder).string());
        if (chosen(folder)) {
          return folder;
        }
        MouseShow(machine);
      }
      if (MouseInRect(machine, kPageCancelX, kPageButtonY, kPageButtonHitWidth,
                      kPageButtonHitHeight) == -1) {
        MouseHide(machine);
        toolkit::PressButton(machine, kPageCancelX, kPageButtonY, kPageCancelCaption);
        platform::EndProgram(machine);
      }
    }
    const std::string key = platform::PollKey(machine);
    if (key.size() == 1 && key[0] == platform::kEscape) {
      platform::EndProgram(machine);
    }
  }
}

}  // namespace wizard
