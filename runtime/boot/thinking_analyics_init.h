#pragma once
// Starts the event-analytics instance of this build's app id (the gate
// configuration's "thinkingAppId") when the component first starts. The
// scene set-up places it; nothing in the system adds it. The instance lives
// with the child object "ThinkingAnalytics" made here.

#include <string>

#include "engine/scene/component.h"

class ThinkingAnalyicsInit : public Engine::Component {
 public:
  static void Describe(Engine::Class<ThinkingAnalyicsInit, Engine::Component>& type);

  // The collection endpoint: a setting of the build.
  static std::string& ServerUrl();

 protected:
  void Start() override;
};
