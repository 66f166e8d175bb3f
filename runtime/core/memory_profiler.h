#pragma once
// An on-screen memory overlay for debugging, with a button that shows and
// hides it. It draws through the immediate-mode UI each frame while enabled.
//
// The figures are this process's own: the C++ heap as the allocator reports
// it, the script heap of the current Lua environment, the peak resident size
// and the bytes of the textures alive. Figures the desktop cannot know read 0.

#include <cstdint>
#include <string>

#include "engine/graphics/texture.h"
#include "engine/scene/component.h"

class MemoryProfiler : public Engine::Component {
 public:
  static void Describe(Engine::Class<MemoryProfiler, Engine::Component>& type);

  int gui_width = 0;
  int gui_height = 0;
  int gui_top = 0;
  int gui_left = 0;

  bool shown() const { return _isOpenGM; }
  const std::string& buttonLabel() const { return _gmBtnName; }
  // "1023 Bytes", "1.50 KB", ... up to EB.
  static std::string FormatBytes(uint64_t bytes);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnGUI();

  bool _isOpenGM = false;
  std::string _gmBtnName = "开启内存分析";
  Engine::Ref<Engine::Texture2D> _texBackground;
  Engine::Connection gui_;
};
