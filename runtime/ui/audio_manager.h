#pragma once
// The game's one music and sound player: a looping music channel and a
// channel for one-shot sounds, each with a switch saved in the player
// preferences ("MusicVolMute", "SoundVolMute": 1 on, 0 off). A switch acts on
// its channel at once; the saved value acts through the channel's mute at
// the next play, so a channel switched off in an earlier run starts muted.
// A key never written mutes nothing. Clips come from the resource packages
// under "UI/Sounds/"; each load by name keeps its clip loaded. Nothing is
// logged here: a name without a clip plays nothing. Main thread only.

#include <string>

#include "engine/audio/audio_source.h"
#include "runtime/core/singleton.h"

namespace Fenwrit {

class AudioManager : public SingletonComponent<AudioManager> {
 public:
  static void Describe(Engine::Class<AudioManager, SingletonComponent<AudioManager>>& type);

  static constexpr const char* kMusicKey = "MusicVolMute";
  static constexpr const char* kSoundKey = "SoundVolMute";

  Engine::Handle<Engine::AudioSource> MusicSource;  // made (looping) when the scene set none
  Engine::Handle<Engine::AudioSource> SoundSource;  // scripts call it AudioSource

  bool EnableMusic() const;
  void SetEnableMusic(bool enable);
  bool EnableAudio() const;
  void SetEnableAudio(bool enable);

  void PlayMusic(const std::string& name);
  void PlayMusic();
  void StopMusic();
  void PlayAudio(const std::string& name);
  void PlayAudio(const Engine::Ref<Engine::AudioClip>& clip);
  void AudioOnePlayShot(const Engine::Ref<Engine::AudioClip>& clip);

 protected:
  void Awake() override;

 private:
  static Engine::Ref<Engine::AudioClip> LoadClip(const std::string& name);
  std::string lastMusic_;
};

// Plays its clip through the manager each time it is enabled, and when asked.
class EnableAudioPlayer : public Engine::Component {
 public:
  static void Describe(Engine::Class<EnableAudioPlayer, Engine::Component>& type);
  Engine::Ref<Engine::AudioClip> Clip;
  void Play();
  void Play(bool enable);

 protected:
  void OnEnable() override;
};

// Plays its clip through the manager when asked.
class AudioPlayer : public Engine::Component {
 public:
  static void Describe(Engine::Class<AudioPlayer, Engine::Component>& type);
  Engine::Ref<Engine::AudioClip> Clip;
  void Play();
  void Play(bool enable);
};

}  // namespace Fenwrit
