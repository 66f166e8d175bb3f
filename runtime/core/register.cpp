/*
 * Makes the core classes known to the registry and connects the core services to their settings
 * and device. Registration only fills the registry passed in, classes first and extension methods
 * after them; installation is a separate step that changes the services themselves.
 */
#include "runtime/core/register.h"

#include "engine/reflect/registry.h"
#include "runtime/core/android_asset_plugin.h"
#include "runtime/core/co_util.h"
#include "runtime/core/common.h"
#include "runtime/core/device_utils.h"
#include "runtime/core/dont_destory.h"
#include "runtime/core/engine_extend.h"
#include "runtime/core/engine_setting.h"
#include "runtime/core/engine_utils.h"
#include "runtime/core/file_utils.h"
#include "runtime/core/fps.h"
#include "runtime/core/graphic_utils.h"
#include "runtime/core/math_utils.h"
#include "runtime/core/memory_profiler.h"
#include "runtime/core/new_behaviour_script.h"
#include "runtime/core/tween_extend_ignore_time_scale.h"
#include "runtime/core/wait_for_frame.h"

namespace Drask {

void RegisterCoreClasses(Engine::Registry& registry) {
  registry.Register<EngineSetting>();
  registry.Register<DontDestory>();
  registry.Register<CoUtil>();
  // The nested class needs its own entry beside its outer class.
  registry.Register<CoUtil::CoWarp>();
  registry.Register<Fenwrit::WaitForFrame>();
  registry.Register<Utils::EngineUtils>();
  registry.Register<Utils::Common>();
  registry.Register<Utils::FileUtils>();
  registry.Register<Utils::DeviceUtils>();
  registry.Register<Utils::FPS>();
  registry.Register<EngineExtend>();
  registry.Register<AndroidAssetPlugin>();
  registry.Register<NewBehaviourScript>();
  registry.Register<Utils::MathUtils>();
  registry.Register<Utils::GraphicUtils>();
  registry.Register<MemoryProfiler>();
  // This class describes no members of its own; what scripts gain from it comes from its
  // `RegisterExtensions` call below.
  registry.Register<Engine::TweenExtendIgnoreTimeScale>();
  EngineExtend::RegisterExtensions(registry);
  Engine::TweenExtendIgnoreTimeScale::RegisterExtensions(registry);
}

// The prefix switch is a callback that asks the settings asset each time it is called, so the
// answer is not fixed at installation.
void InstallCoreServices() {
  // Packages carry their name prefix exactly while the settings asset says so.
  Utils::FileUtils::SetPackagePrefixSwitch([] { return EngineSetting::Inst()->AssetBundleEncrypt(); });
  AndroidAssetPlugin::InstallForDevice();
}

}  // namespace Drask
