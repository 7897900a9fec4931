// Solid lines and rectangles, each one point-setting and one DrawLine, as the toolkit draws them.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "platform/screen/line.h"

namespace toolkit {

// From (x1, y1) to (x2, y2) in the solid style; kind is kLine, kOutline or kFilled.
inline void DrawSolid(platform::Machine& machine, int x1, int y1, int x2, int y2, int16_t colour,
                      int16_t kind) {
  platform::SetFirstPoint(machine, static_cast<int16_t>(x1), static_cast<int16_t>(y1));
  platform::SetSecondPoint(machine, static_cast<int16_t>(x2), static_cast<int16_t>(y2));
  platform::DrawLine(machine, colour, platform::kSolid, kind);
}

// A solid line from the current point, where the line before ended.
inline void ContinueSolidLine(platform::Machine& machine, int x2, int y2, int16_t colour) {
  platform::SetSecondPoint(machine, static_cast<int16_t>(x2), static_cast<int16_t>(y2));
  platform::DrawLine(machine, colour, platform::kSolid, platform::kLine);
}

}  // namespace toolkit
