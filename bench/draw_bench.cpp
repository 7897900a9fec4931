// The in-process figures: drawing a whole page, typing one character into the long field and
// converting a whole frame for the window, each beside the plain memory operation it is judged
// against. Everything is drawn through the functions the pages use.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen/display.h"
#include "toolkit/field.h"
#include "wizard/pages.h"
#include "wizard/startup.h"

#ifdef WIZARD_BENCH_SDL_HOST
#include "platform/screen/palette.h"
#include "platform/sdl/frame_convert.h"

using toolkit::DrawFieldBox;
using toolkit::RedrawFieldText;
using wizard::BuildMouseRoutine;
using wizard::CommandLinePageLayout;
using wizard::DrawPage;
using wizard::PageLayout;
using wizard::PageLayouts;
#endif

namespace {

constexpr size_t kScreenPixels = platform::kScreenWidth * platform::kScreenHeight;

// A machine as start-up leaves it: the mouse routine built and the graphics mode on.
struct Rig {
  platform::headless::HeadlessHost host{{}, {}};
  platform::Machine machine{host};
  Rig() {
    machine.shared.mouseRoutine = BuildMouseRoutine();
    platform::SetGraphicsMode(machine);
  }
};

void BM_MemsetScreen(benchmark::State& state) {
  std::vector<uint8_t> screen(kScreenPixels);
  uint8_t colour = 0;
  for (auto _ : state) {
    std::memset(screen.data(), colour++ & 15, screen.size());
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemsetScreen);

// The page is drawn once before timing, so every timed draw repaints a surface that already
// shows it, as when a page is drawn over the one before.
void BM_DrawPage(benchmark::State& state) {
  const auto rig = std::make_unique<Rig>();
  const PageLayout layout = PageLayouts().at(static_cast<size_t>(state.range(0)));
  DrawPage(rig->machine, layout);
  for (auto _ : state) {
    DrawPage(rig->machine, layout);
    benchmark::DoNotOptimize(rig->machine.display.surface.Data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(layout.title);
}
BENCHMARK(BM_DrawPage)->DenseRange(0, static_cast<int>(PageLayouts().size()) - 1);

// One accepted key in the 38-cell field: clear the text area, draw the text, draw the cursor.
// 36 characters and the cursor fill every cell the area shows, the most one key redraws.
void BM_TypeCharacter(benchmark::State& state) {
  const auto rig = std::make_unique<Rig>();
  const PageLayout layout = CommandLinePageLayout();
  DrawPage(rig->machine, layout);
  DrawFieldBox(rig->machine, 110, layout.field_y, layout.edit_width);
  const std::string text = "C:\\TOOLS\\EDITOR\\EDIT.EXE /READONLY A";
  for (auto _ : state) {
    RedrawFieldText(rig->machine, 110, layout.field_y, layout.edit_width, text, true);
    benchmark::DoNotOptimize(rig->machine.display.surface.Data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TypeCharacter);

void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<uint32_t> from(kScreenPixels, 0xFFAAAAAA);
  std::vector<uint32_t> to(kScreenPixels);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyFrame);

#ifdef WIZARD_BENCH_SDL_HOST
// The whole screen changed, converted by the window's own conversion at its own size, into a
// 32-bit frame of the default palette.
void BM_ConvertFrame(benchmark::State& state) {
  const auto rig = std::make_unique<Rig>();
  DrawPage(rig->machine, CommandLinePageLayout());
  const platform::Surface& surface = rig->machine.display.surface;
  const platform::Rect whole{0, 0, platform::kScreenWidth - 1, platform::kScreenHeight - 1};
  platform::sdl::PixelTable table{};
  for (size_t i = 0; i < table.size(); ++i) {
    const platform::Rgb& rgb = platform::kDefaultPalette[i];
    table[i] = 0xFF000000u | uint32_t{rgb.r} << 16 | uint32_t{rgb.g} << 8 | rgb.b;
  }
  std::vector<uint32_t> window(kScreenPixels);
  for (auto _ : state) {
    platform::sdl::ConvertArea(surface.Data(), whole, table, 1,
                               reinterpret_cast<uint8_t*>(window.data()),
                               platform::kScreenWidth * static_cast<int>(sizeof(uint32_t)));
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ConvertFrame);
#endif

}  // namespace

BENCHMARK_MAIN();
