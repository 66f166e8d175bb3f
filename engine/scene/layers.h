#pragma once
// The names of the 32 layers of scene objects. A project names its layers in
// the built-in resource "Setting/Layers" (a `Layers` record whose `names` list
// is indexed by layer); without one, layer 0 is "Default" and layer 5 "UI".
// The table is read once per Application, on first use.

#include <string>
#include <vector>

#include "engine/reflect/class.h"

namespace Engine {

class Layers : public Object {
 public:
  static void Describe(Class<Layers, Object>& type);

  static constexpr int kCount = 32;

  // The layer of that exact name, or -1.
  static int NameToLayer(const std::string& name);
  // The name of the layer, or the empty text for an unnamed or out-of-range one.
  static std::string LayerToName(int layer);
  // The mask of the named layers; names that no layer has add nothing.
  static int GetMask(const std::vector<std::string>& names);

  std::vector<std::string> names;  // index = layer; stored in "Setting/Layers"

 private:
  static const std::vector<std::string>& Table();
};

}  // namespace Engine
