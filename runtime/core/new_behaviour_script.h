#pragma once
// An empty component that scenes may carry; nothing refers to it.

#include "engine/scene/component.h"

class NewBehaviourScript : public Engine::Component {
 public:
  static void Describe(Engine::Class<NewBehaviourScript, Engine::Component>& type) { type.Hidden(); }
};
