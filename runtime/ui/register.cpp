#include "runtime/ui/register.h"

#include "engine/reflect/registry.h"
#include "runtime/ui/audio_manager.h"

namespace Fenwrit {

void RegisterUiClasses(Engine::Registry& registry) {
  registry.Register<AudioManager>();
  registry.Register<EnableAudioPlayer>();
  registry.Register<AudioPlayer>();
}

}  // namespace Fenwrit
