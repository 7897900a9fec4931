#include "platform/headless/packed_steps.h"

#include <algorithm>
#include <cstring>

namespace platform::headless {
namespace {

using Kind = ScriptStep::Kind;

// A block holds many steps; a step longer than a block gets one of its own size. Blocks are
// left unfilled, not written, past their last step: their tails take no memory.
constexpr size_t kBlockBytes = 64 * 1024;
// The longest piece of a `type` text kept as one step: a long line then fills blocks like short
// steps do.
constexpr size_t kTypePieceBytes = 4 * 1024;

// The most a step's first byte and its number take.
constexpr size_t kHeaderBytes = 1 + 10;

// The first byte of a packed step: its kind in the low three bits, one flag above them (the
// press of a button step, the going-on of a `type` piece).
constexpr uint8_t kKindBits = 0x07;
constexpr uint8_t kFlagBit = 0x08;

// A number in 7-bit groups, the low ones first, the top bit set on every byte but the last.
size_t PutNumber(uint8_t* at, uint64_t value) {
  size_t size = 0;
  while (value >= 0x80) {
    at[size++] = static_cast<uint8_t>(value | 0x80);
    value >>= 7;
  }
  at[size++] = static_cast<uint8_t>(value);
  return size;
}

uint64_t GetNumber(const uint8_t*& at) {
  uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const uint8_t byte = *at++;
    value |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) {
      return value;
    }
  }
}

uint8_t Tag(Kind kind, bool flag) {
  return static_cast<uint8_t>(static_cast<uint8_t>(kind) | (flag ? kFlagBit : 0));
}

}  // namespace

PackedSteps::PackedSteps(const std::vector<ScriptStep>& steps) {
  for (const ScriptStep& step : steps) {
    Add(step);
  }
}

void PackedSteps::Add(const ScriptStep& step) {
  switch (step.kind) {
    case Kind::kMove:
      AddMove(step.x, step.y);
      break;
    case Kind::kButtons:
      AddButtons(step.buttons, step.down);
      break;
    case Kind::kKey:
      AddKey(step.text);
      break;
    case Kind::kType:
      AddType(step.text);
      break;
    case Kind::kShot:
      AddShot(step.text);
      break;
    case Kind::kWait:
      AddWait(step.count);
      break;
  }
}

void PackedSteps::AddMove(int16_t x, int16_t y) {
  const auto ux = static_cast<uint16_t>(x), uy = static_cast<uint16_t>(y);
  const uint8_t header[] = {Tag(Kind::kMove, false), static_cast<uint8_t>(ux),
                            static_cast<uint8_t>(ux >> 8), static_cast<uint8_t>(uy),
                            static_cast<uint8_t>(uy >> 8)};
  Append(header, sizeof header, {});
  total_slots_ += 1;
}

void PackedSteps::AddButtons(uint16_t buttons, bool down) {
  uint8_t header[kHeaderBytes];
  header[0] = Tag(Kind::kButtons, down);
  Append(header, 1 + PutNumber(header + 1, buttons), {});
  total_slots_ += 1;
}

void PackedSteps::AddKey(std::string_view key) {
  AddText(Kind::kKey, false, key);
  total_slots_ += 1;
}

void PackedSteps::AddType(std::string_view text) {
  bool continued = false;
  while (!text.empty()) {
    // A piece fills what is left of the last block where that is more than a header.
    const size_t room = blocks_.empty() ? 0 : blocks_.back().size - blocks_.back().used;
    const size_t longest =
        room > 2 * kHeaderBytes ? std::min(kTypePieceBytes, room - kHeaderBytes) : kTypePieceBytes;
    const std::string_view piece = text.substr(0, longest);
    AddText(Kind::kType, continued, piece);
    total_slots_ += piece.size();
    text.remove_prefix(piece.size());
    continued = true;
  }
}

void PackedSteps::AddShot(std::string_view name) {
  AddText(Kind::kShot, false, name);
  total_slots_ += 1;
}

void PackedSteps::AddWait(uint32_t count) {
  uint8_t header[kHeaderBytes];
  header[0] = Tag(Kind::kWait, false);
  Append(header, 1 + PutNumber(header + 1, count), {});
  total_slots_ += count;
}

void PackedSteps::AddText(Kind kind, bool continued, std::string_view text) {
  uint8_t header[kHeaderBytes];
  header[0] = Tag(kind, continued);
  Append(header, 1 + PutNumber(header + 1, text.size()), text);
}

void PackedSteps::Append(const uint8_t* header, size_t header_size, std::string_view text) {
  const size_t size = header_size + text.size();
  if (blocks_.empty() || blocks_.back().size - blocks_.back().used < size) {
    Block block;
    block.size = std::max(kBlockBytes, size);
    // Not zeroed: only the bytes written are ever touched.
    block.bytes = std::make_unique_for_overwrite<uint8_t[]>(block.size);
    blocks_.push_back(std::move(block));
  }
  Block& block = blocks_.back();
  std::memcpy(block.bytes.get() + block.used, header, header_size);
  if (!text.empty()) {
    std::memcpy(block.bytes.get() + block.used + header_size, text.data(), text.size());
  }
  block.used += size;
}

size_t PackedSteps::BytesHeld() const {
  size_t bytes = 0;
  for (const Block& block : blocks_) {
    bytes += &block == &blocks_.back() ? block.used : block.size;
  }
  return bytes;
}

std::vector<ScriptStep> PackedSteps::Unpacked() const {
  std::vector<ScriptStep> steps;
  Reader reader(*this);
  ScriptStep step;
  bool continued = false;
  while (reader.Next(step, &continued)) {
    if (continued && !steps.empty() && steps.back().kind == Kind::kType) {
      steps.back().text += step.text;
    } else {
      steps.push_back(step);
    }
  }
  return steps;
}

bool PackedSteps::Reader::Next(ScriptStep& step, bool* continued) {
  const std::vector<Block>& blocks = steps_->blocks_;
  while (block_ < blocks.size() && offset_ >= blocks[block_].used) {
    ++block_;
    offset_ = 0;
  }
  if (block_ >= blocks.size()) {
    return false;
  }
  const uint8_t* const start = blocks[block_].bytes.get() + offset_;
  const uint8_t* at = start;
  const uint8_t tag = *at++;
  const bool flag = (tag & kFlagBit) != 0;
  step.kind = static_cast<Kind>(tag & kKindBits);
  step.down = false;
  step.buttons = 0;
  step.x = step.y = 0;
  step.count = 1;
  step.text.clear();
  if (continued) {
    *continued = false;
  }
  switch (step.kind) {
    case Kind::kMove:
      step.x = static_cast<int16_t>(at[0] | (at[1] << 8));
      step.y = static_cast<int16_t>(at[2] | (at[3] << 8));
      at += 4;
      break;
    case Kind::kButtons:
      step.down = flag;
      step.buttons = static_cast<uint16_t>(GetNumber(at));
      break;
    case Kind::kWait:
      step.count = static_cast<uint32_t>(GetNumber(at));
      break;
    case Kind::kType:
      if (continued) {
        *continued = flag;
      }
      [[fallthrough]];
    case Kind::kKey:
    case Kind::kShot: {
      const auto size = static_cast<size_t>(GetNumber(at));
      step.text.assign(reinterpret_cast<const char*>(at), size);
      at += size;
      break;
    }
  }
  offset_ += static_cast<size_t>(at - start);
  return true;
}

}  // namespace platform::headless
