/*
 * Draws a memory panel through the immediate-mode UI and toggles it with a button. Enabling the
 * component sets the panel's place from the screen size and hooks the draw callback; disabling
 * unhooks it. Each draw pass samples the heap, the script environment and the process status anew,
 * and turns the byte counts into text with one shared formatter.
 */
#include "runtime/core/memory_profiler.h"

#include <malloc.h>

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "engine/lua/lua_env.h"
#include "engine/scene/application.h"
#include "engine/ui/immediate_gui.h"

namespace {

// The peak resident size, from the system's process status; 0 where there is none.
uint64_t PeakResident() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) {
      // The label is six characters long; the number after it is in kB, and the stream skips the
      // blanks between. If no number can be read, the result is 0.
      std::istringstream in(line.substr(6));
      uint64_t kb = 0;
      in >> kb;
      return kb * 1024;
    }
  return 0;
}

}  // namespace

void MemoryProfiler::Describe(Engine::Class<MemoryProfiler, Engine::Component>& type) {
  type.Field<&MemoryProfiler::gui_width>("gui_width", Engine::kStored);
  type.Field<&MemoryProfiler::gui_height>("gui_height", Engine::kStored);
  type.Field<&MemoryProfiler::gui_top>("gui_top", Engine::kStored);
  type.Field<&MemoryProfiler::gui_left>("gui_left", Engine::kStored);
}

std::string MemoryProfiler::FormatBytes(uint64_t bytes) {
  if (bytes < 1024) return fmt::format("{} Bytes", bytes);
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  const float value = static_cast<float>(bytes);
  // Picks the largest unit that keeps the value at 1 or more: 1536 stays below 2^20 and gives
  // "1.50 KB", while 1048576 moves up one step and gives "1.00 MB". Stopping at unit 5 keeps the
  // largest shift at 60, inside 64 bits.
  int unit = 0;
  while (unit < 5 && value >= static_cast<float>(1ull << (10 * (unit + 2)))) ++unit;
  return fmt::format("{:.2f} {}", value / static_cast<float>(1ull << (10 * (unit + 1))), kUnits[unit]);
}

void MemoryProfiler::OnEnable() {
  const Engine::Device& d = Engine::Application::Current().device();
  // These assignments replace whatever the stored fields held, at every enabling. A 1080 by 1920
  // screen gives a panel 1000 wide and 1680 high.
  gui_top = 240;
  gui_left = 40;
  gui_height = d.screenHeight - 240;
  gui_width = d.screenWidth - 80;
  // The callback holds a handle, not `this`, so a call that finds the component gone does nothing.
  Engine::Handle<MemoryProfiler> self(this);
  gui_ = Engine::UI::ImmediateGui::onGui().Add([self] {
    if (MemoryProfiler* p = self.Get()) p->OnGUI();
  });
}

// Only the drawing stops: the open flag and the button's label keep their state for the next
// enabling.
void MemoryProfiler::OnDisable() { gui_.Disconnect(); }

void MemoryProfiler::OnGUI() {
  using Engine::UI::ImmediateGui;
  if (_isOpenGM) {
    // Made the first time the panel is open and reused by later passes.
    if (!_texBackground) {
      _texBackground = Engine::New<Engine::Texture2D>(1, 1);
      _texBackground->SetPixel(0, 0, Engine::Color{0, 0, 0, 0.9f});
      _texBackground->Apply();
    }
    constexpr int kFont = 24;
    ImmediateGui::BeginArea(Engine::Rect{static_cast<float>(gui_left), static_cast<float>(gui_top),
                                         static_cast<float>(gui_width), static_cast<float>(gui_height)});
    ImmediateGui::BeginVertical(535, _texBackground.Get());
    // One snapshot serves all the heap rows, so they agree with each other.
    const struct mallinfo2 heap = mallinfo2();
    Engine::LuaEnv* lua = Engine::LuaEnv::Current();
    const uint64_t luaUsed = lua ? static_cast<uint64_t>(lua->MemoryKB()) * 1024 : 0;
    ImmediateGui::Row("Supported", "True", kFont);
    ImmediateGui::Row("Enabled", "True", kFont);
    ImmediateGui::Row("Enable Binary Log", "False", kFont);
    ImmediateGui::Row("Enable Allocation Callstacks", "False", kFont);
    ImmediateGui::Row("Area Count", "1", kFont);
    ImmediateGui::Row("Max Used Memory", FormatBytes(PeakResident()), kFont);
    ImmediateGui::Row("Lua Used Size", FormatBytes(luaUsed), kFont);
    ImmediateGui::Row("Lua Heap Size", FormatBytes(luaUsed), kFont);
    ImmediateGui::Row("Used Heap Size", FormatBytes(heap.uordblks), kFont);
    // `uordblks` and `fordblks` are the used and free parts of `arena`; `hblkhd` counts blocks
    // mapped separately, so it is added to both totals.
    ImmediateGui::Row("Total Allocated Memory", FormatBytes(heap.uordblks + heap.hblkhd), kFont);
    ImmediateGui::Row("Total Reserved Memory", FormatBytes(heap.arena + heap.hblkhd), kFont);
    ImmediateGui::Row("Total Unused Reserved Memory", FormatBytes(heap.fordblks), kFont);
    ImmediateGui::Row("Allocated Memory For Graphics Driver", FormatBytes(0), kFont);
    ImmediateGui::Row("Temp Allocator Size", FormatBytes(0), kFont);
    ImmediateGui::EndVertical();
    ImmediateGui::EndArea();
  }
  // Stands outside the branch above, so the button is there to reopen a closed panel. It ends at y
  // = 230, just above the panel's top at 240. A click shows its effect on the panel in the next
  // pass.
  if (ImmediateGui::Button(Engine::Rect{40, 160, 200, 70}, _gmBtnName, 30)) {
    _isOpenGM = !_isOpenGM;
    _gmBtnName = _isOpenGM ? "关闭内存分析" : "开启内存分析";
  }
}
