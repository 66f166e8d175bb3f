#pragma once
// Keeps its scene object across scene loads (the name is spelled as stored in scenes).

#include "engine/scene/component.h"

class DontDestory : public Engine::Component {
 public:
  static void Describe(Engine::Class<DontDestory, Engine::Component>& type);

 protected:
  void Awake() override;
};
