/*
 * Translates between layer names, indexes and bit masks. The lookups go through Table, which takes
 * the names from the stored resource or a built-in fallback and pads them to kCount entries, so
 * callers index it without checking its size.
 */
#include "engine/scene/layers.h"

#include "engine/base/log.h"
#include "engine/base/statics.h"
#include "engine/scene/resources.h"

namespace Engine {

void Layers::Describe(Class<Layers, Object>& type) {
  type.Name("Engine", "Layers");
  type.Constructor<>();
  type.Field<&Layers::names>("names");
  type.Method<&Layers::NameToLayer>("NameToLayer");
  type.Method<&Layers::LayerToName>("LayerToName");
  type.Method<&Layers::GetMask>("GetMask");
}

namespace {

struct LayerTable {
  bool loaded = false;
  std::vector<std::string> names;
};

}  // namespace

const std::vector<std::string>& Layers::Table() {
  LayerTable& table = Statics::Get<LayerTable>();
  if (table.loaded) return table.names;
  // Set before the load, so a missing or malformed resource is not tried again on every lookup.
  table.loaded = true;
  Ref<Layers> stored;
  try {
    stored = Resources::Load<Layers>("Setting/Layers");
  } catch (const std::exception& e) {
    Log::Error(std::string("Setting/Layers: ") + e.what());
  }
  if (stored) {
    table.names = stored->names;
    if (table.names.size() > kCount) {
      Log::Warning("Setting/Layers names more than 32 layers; the rest are ignored");
      table.names.resize(kCount);
    }
  } else {
    table.names = {"Default", "", "", "", "", "UI"};
  }
  // Fills the unnamed layers with empty names: the six fallback entries become 32.
  table.names.resize(kCount);
  return table.names;
}

int Layers::NameToLayer(const std::string& name) {
  // Unnamed layers hold empty strings, so an empty query would otherwise match the first of them.
  if (name.empty()) return -1;
  const auto& names = Table();
  for (int i = 0; i < kCount; ++i)
    if (names[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= kCount) return "";
  return Table()[static_cast<size_t>(layer)];
}

int Layers::GetMask(const std::vector<std::string>& names) {
  uint32_t mask = 0;
  for (const std::string& name : names) {
    const int layer = NameToLayer(name);
    // With the fallback names, "Default" and "UI" give 1 | 32 = 33.
    if (layer >= 0) mask |= uint32_t{1} << layer;
  }
  return static_cast<int>(mask);
}

}  // namespace Engine
