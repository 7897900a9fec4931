// The script's steps as the replay keeps them: packed one after another in blocks of bytes, a
// few bytes a step (a wait or a button two, a move five, a key, a `type` text or a shot's name
// its length and its bytes), so that the memory they take stays within the script's own size (a
// long `type` text's pieces take a hundredth more at most). The blocks are never moved or copied
// as the steps grow, and the steps are read back in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/headless/script_step.h"

namespace platform::headless {

class PackedSteps {
 public:
  PackedSteps() = default;
  // For steps built in code (tests, tools): packs each in turn. Not explicit, so that a list of
  // steps can be handed to the host as it stands.
  PackedSteps(const std::vector<ScriptStep>& steps);

  void Add(const ScriptStep& step);
  void AddMove(int16_t x, int16_t y);
  void AddButtons(uint16_t buttons, bool down);
  void AddKey(std::string_view key);
  // Long texts are kept as several `type` steps, each marked as going on from the one before, so
  // that no step needs a block of its own; they take their slots one character after another
  // all the same.
  void AddType(std::string_view text);
  void AddShot(std::string_view name);
  void AddWait(uint32_t count);

  // The steps as added, `type` texts joined again, as ScriptStep values.
  std::vector<ScriptStep> Unpacked() const;
  // The slots of every step added.
  uint64_t TotalSlots() const { return total_slots_; }
  bool Empty() const { return blocks_.empty(); }
  // The bytes of the blocks the steps have filled, the part of the last one in use counted.
  size_t BytesHeld() const;

  // Reads the steps in order, from the first.
  class Reader {
   public:
    explicit Reader(const PackedSteps& steps) : steps_(&steps) {}
    // Fills `step` with the next step and returns true, or returns false after the last. A long
    // `type` text comes as several steps; `continued` says that this one goes on from the one
    // before.
    bool Next(ScriptStep& step, bool* continued = nullptr);

   private:
    const PackedSteps* steps_;
    size_t block_ = 0;
    size_t offset_ = 0;
  };

 private:
  struct Block {
    std::unique_ptr<uint8_t[]> bytes;
    size_t used = 0;
    size_t size = 0;
  };
  // Appends one packed step: its header bytes, then `text`.
  void Append(const uint8_t* header, size_t header_size, std::string_view text);
  void AddText(ScriptStep::Kind kind, bool continued, std::string_view text);

  std::vector<Block> blocks_;
  uint64_t total_slots_ = 0;
};

}  // namespace platform::headless
