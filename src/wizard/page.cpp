#include "wizard/page.h"

#include "platform/keyboard.h"
#include "platform/program_end.h"
#include "platform/screen/palette.h"
#include "pointer/mouse.h"
#include "toolkit/button.h"
#include "toolkit/field.h"
#include "toolkit/shapes.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

namespace wizard {

using platform::kBlack;
using platform::kDarkGrey;
using platform::kEscape;
using platform::kLightGrey;
using platform::kOutline;
using platform::kWhite;
using platform::Machine;
using pointer::MouseHide;
using pointer::MouseInRect;
using pointer::MouseShow;
using pointer::MouseStatus;
using toolkit::DrawButton;
using toolkit::DrawFieldBox;
using toolkit::DrawSolid;
using toolkit::DrawText;
using toolkit::DrawWindow;
using toolkit::EditField;
using toolkit::kRaised;
using toolkit::PressButton;

namespace {

constexpr int16_t kWindowLeft = 100, kWindowTop = 100, kWindowRight = 450, kWindowBottom = 320;
constexpr int16_t kTextX = 110;
constexpr int16_t kFieldX = 110, kFieldHitHeight = 10;
constexpr int16_t kSeparatorLeft = 105, kSeparatorRight = 445, kSeparatorY = 280;
constexpr int16_t kButtonY = kPageButtonY, kForwardX = kPageForwardX, kCancelX = kPageCancelX;
constexpr int16_t kButtonHitWidth = kPageButtonHitWidth, kButtonHitHeight = kPageButtonHitHeight;
const std::string kCancelCaption = kPageCancelCaption;

}  // namespace

void DrawPage(Machine& machine, const PageLayout& layout) {
  DrawPageBody(machine, layout);
  MouseShow(machine);
}

void DrawPageBody(Machine& machine, const PageLayout& layout) {
  DrawWindow(machine, kLightGrey, kWindowLeft, kWindowTop, kWindowRight, kWindowBottom,
             layout.title, kWhite);
  for (const PageLine& line : layout.lines) {
    int16_t text_x = kTextX;
    DrawText(machine, line.text, text_x, line.y, kBlack);
  }
  DrawSolid(machine, kSeparatorLeft, kSeparatorY, kSeparatorRight, kSeparatorY, kDarkGrey,
            kOutline);
  DrawSolid(machine, kSeparatorLeft, kSeparatorY + 1, kSeparatorRight, kSeparatorY + 1, kWhite,
            kOutline);
  DrawFieldBox(machine, kFieldX, layout.field_y, layout.box_cells);
  DrawButton(machine, kForwardX, kButtonY, kRaised, layout.forward_caption);
  DrawButton(machine, kCancelX, kButtonY, kRaised, kCancelCaption);
}

void RunPageLoop(Machine& machine, const PageLayout& layout, std::string& target,
                 const std::function<void()>& forward) {
  for (;;) {
    int16_t left = 0, right = 0, pointer_x = 0, pointer_y = 0;
    MouseStatus(machine, left, right, pointer_x, pointer_y);
    if (left == -1) {
      if (MouseInRect(machine, kFieldX, layout.field_y, layout.hit_width, kFieldHitHeight) == -1) {
        MouseHide(machine);
        int16_t width = layout.edit_width;
        EditField(machine, kFieldX, layout.field_y, width, layout.max_length);
        target = machine.shared.fieldResult;
        MouseShow(machine);
      }
      if (MouseInRect(machine, kForwardX, kButtonY, kButtonHitWidth, kButtonHitHeight) == -1) {
        MouseHide(machine);
        PressButton(machine, kForwardX, kButtonY, layout.forward_caption);
        forward();
      }
      if (MouseInRect(machine, kCancelX, kButtonY, kButtonHitWidth, kButtonHitHeight) == -1) {
        MouseHide(machine);
        PressButton(machine, kCancelX, kButtonY, kCancelCaption);
        EndProgram(machine);
      }
    }
    const std::string key = PollKey(machine);
    if (key.size() == 1 && key[0] == kEscape) {
      return;
    }
  }
}

}  // namespace wizard
