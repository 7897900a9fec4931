// The sunken single-line entry field and its modal entry.
#pragma once

#include <cstdint>

#include "platform/machine.h"

// The empty box from (x, y) to (x + 8 * width, y + 12).
void DrawFieldBox(platform::Machine& machine, int16_t x, int16_t y, int16_t width);

// Clears the field and takes keys until Enter; the text is left in `fieldResult`. When width equals
// max_length the box is widened by two cells and the new width written back.
void EditField(platform::Machine& machine, int16_t x, int16_t y, int16_t& width, int16_t max_length);
