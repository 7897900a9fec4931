// The sunken single-line entry field and its modal entry.
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace toolkit {

// The empty box from (x, y) to (x + 8 * width, y + 12).
void DrawFieldBox(platform::Machine& machine, int16_t x, int16_t y, int16_t width);

// Clears the text area and draws the text from x + 3 in black, then the "_" cursor when
// with_cursor: what each accepted key and Backspace redraws. Only the last characters that fit
// in the area are shown.
void RedrawFieldText(platform::Machine& machine, int16_t x, int16_t y, int16_t width,
                     const std::string& text, bool with_cursor);

// Clears the field and takes keys until Enter; the text is left in `fieldResult`. When width equals
// max_length the box is widened by two cells and the new width written back.
void EditField(platform::Machine& machine, int16_t x, int16_t y, int16_t& width,
               int16_t max_length);

}  // namespace toolkit
