/*
 * Starts event analytics for the object this component sits on. On `Start` it reads the app id
 * from the gate configuration, builds the instance on a child object, and only then sets the
 * identity and automatic tracking through the static SDK calls.
 */
#include "runtime/boot/thinking_analyics_init.h"

#include <ctime>

#include "engine/base/statics.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/vendors/event_analytics.h"
#include "runtime/boot/gate_config.h"
#include "runtime/core/device_utils.h"

namespace {

struct AnalyticsSettings {
  std::string serverUrl = "https://collect.analytics.invalid";
};

// The offset from UTC as sign, hours and minutes, such as "+0530"; with its terminator that takes
// six of the sixteen bytes.
std::string LocalTimeZone() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char zone[16] = {};
  std::strftime(zone, sizeof zone, "%z", &local);
  return zone;
}

}  // namespace

// Returns a reference into the statics, so an assignment changes the address, but only for
// instances started afterwards.
std::string& ThinkingAnalyicsInit::ServerUrl() { return Engine::Statics::Get<AnalyticsSettings>().serverUrl; }

void ThinkingAnalyicsInit::Describe(Engine::Class<ThinkingAnalyicsInit, Engine::Component>& type) {
  type.Name("", "ThinkingAnalyicsInit");
}

void ThinkingAnalyicsInit::Start() {
  using Engine::Vendors::EventAnalytics;
  // Without the key the id is empty, and the instance is still started with it.
  const std::string appId = GateConfig::GetValue("thinkingAppId").value_or("");
  // The instance is the SDK's component on its own child object: it ends
  // with this component's object.
  Engine::SceneObject* holder = Engine::SceneObject::Create("ThinkingAnalytics");
  holder->transform()->SetParent(sceneObject()->transform(), false);
  holder->AddComponent<Engine::Vendors::EventAnalyticsInstance>()->StartInstance(
      appId, ServerUrl(), EventAnalytics::Mode::Normal, LocalTimeZone());
  EventAnalytics::Identify(Drask::Utils::DeviceUtils::GetUdid());
  EventAnalytics::ClearSuperProperties();
  EventAnalytics::EnableAutoTrack(EventAnalytics::kAllAutoEvents);
}
