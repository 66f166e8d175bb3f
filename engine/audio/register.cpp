/*
 * Registers the clip and source classes, then installs the sound file readers with the asset
 * kinds.
 */
#include "engine/audio/register.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/reflect/registry.h"

namespace Engine {

void RegisterAudioClasses(Registry& registry) {
  registry.Register<AudioClip>();
  registry.Register<AudioSource>();
  AudioClip::RegisterKinds();
}

}  // namespace Engine
