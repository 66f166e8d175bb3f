#include "runtime/ui/audio_manager.h"

#include "engine/scene/application.h"
#include "runtime/resource/resource_manager.h"

namespace Fenwrit {

using Engine::AudioClip;
using Engine::Ref;

namespace {

// Muted for a play when the switch was saved off.
bool SavedOff(const char* key) {
  Engine::PreferenceStore& prefs = Engine::Application::Current().preferences();
  return prefs.HasKey(key) && prefs.GetInt(key) == 0;
}

void Save(const char* key, bool on) {
  Engine::Application& app = Engine::Application::Current();
  app.preferences().SetInt(key, on ? 1 : 0);
  app.SavePreferences();
}

Engine::AudioSource* MakeChannel(Engine::SceneObject* owner, const char* name, bool loop) {
  Engine::SceneObject* child = Engine::SceneObject::Create(name);
  child->transform()->SetParent(owner->transform(), false);
  auto* source = child->AddComponent<Engine::AudioSource>();
  source->loop = loop;
  return source;
}

}  // namespace

void AudioManager::Describe(Engine::Class<AudioManager, SingletonComponent<AudioManager>>& type) {
  type.Name("Fenwrit", "AudioManager");
  type.Property<&AudioManager::Inst>("Inst");
  type.Field<&AudioManager::MusicSource>("MusicSource");
  type.Field<&AudioManager::SoundSource>("AudioSource");
  type.Property<&AudioManager::EnableMusic, &AudioManager::SetEnableMusic>("EnableMusic");
  type.Property<&AudioManager::EnableAudio, &AudioManager::SetEnableAudio>("EnableAudio");
  type.Method<static_cast<void (AudioManager::*)(const std::string&)>(&AudioManager::PlayMusic),
              static_cast<void (AudioManager::*)()>(&AudioManager::PlayMusic)>("PlayMusic");
  type.Method<&AudioManager::StopMusic>("StopMusic");
  type.Method<static_cast<void (AudioManager::*)(const std::string&)>(&AudioManager::PlayAudio),
              static_cast<void (AudioManager::*)(const Ref<AudioClip>&)>(&AudioManager::PlayAudio)>("PlayAudio");
}

void AudioManager::Awake() {
  if (!MusicSource) MusicSource = Engine::Handle<Engine::AudioSource>(MakeChannel(sceneObject(), "MusicSource", true));
  if (!SoundSource) SoundSource = Engine::Handle<Engine::AudioSource>(MakeChannel(sceneObject(), "AudioSource", false));
}

Ref<AudioClip> AudioManager::LoadClip(const std::string& name) {
  Ref<Engine::Asset> asset = Drask::Resource::ResourceManager::LoadAsset("UI/Sounds/" + name);
  return Ref<AudioClip>(dynamic_cast<AudioClip*>(asset.Get()));
}

bool AudioManager::EnableMusic() const { return MusicSource && MusicSource->enabled(); }

void AudioManager::SetEnableMusic(bool enable) {
  if (MusicSource) MusicSource->SetEnabled(enable);
  Save(kMusicKey, enable);
  if (enable && !lastMusic_.empty()) PlayMusic(lastMusic_);
}

bool AudioManager::EnableAudio() const { return SoundSource && SoundSource->enabled(); }

void AudioManager::SetEnableAudio(bool enable) {
  if (SoundSource) SoundSource->SetEnabled(enable);
  Save(kSoundKey, enable);
}

void AudioManager::PlayMusic(const std::string& name) {
  lastMusic_ = name;
  Ref<AudioClip> clip = LoadClip(name);
  Engine::AudioSource* music = MusicSource.Get();
  if (!music) return;
  music->mute = SavedOff(kMusicKey);
  music->clip = clip;
  music->Play();
}

void AudioManager::PlayMusic() {
  Engine::AudioSource* music = MusicSource.Get();
  if (!music) return;
  music->mute = SavedOff(kMusicKey);
  music->Play();
}

void AudioManager::StopMusic() {
  if (Engine::AudioSource* music = MusicSource.Get()) music->Stop();
}

void AudioManager::PlayAudio(const std::string& name) { AudioOnePlayShot(LoadClip(name)); }

void AudioManager::PlayAudio(const Ref<AudioClip>& clip) { AudioOnePlayShot(clip); }

void AudioManager::AudioOnePlayShot(const Ref<AudioClip>& clip) {
  Engine::AudioSource* sound = SoundSource.Get();
  if (!sound) return;
  sound->mute = SavedOff(kSoundKey);
  sound->PlayOneShot(clip);
}

// ---- the two players

void EnableAudioPlayer::Describe(Engine::Class<EnableAudioPlayer, Engine::Component>& type) {
  type.Name("Fenwrit", "EnableAudioPlayer");
  type.Field<&EnableAudioPlayer::Clip>("Clip");
  type.Method<static_cast<void (EnableAudioPlayer::*)()>(&EnableAudioPlayer::Play),
              static_cast<void (EnableAudioPlayer::*)(bool)>(&EnableAudioPlayer::Play)>("Play");
  type.Method<&EnableAudioPlayer::OnEnable>("OnEnable");
}

void EnableAudioPlayer::OnEnable() { Play(); }
void EnableAudioPlayer::Play() { AudioManager::Inst()->AudioOnePlayShot(Clip); }
void EnableAudioPlayer::Play(bool enable) {
  if (enable) Play();
}

void AudioPlayer::Describe(Engine::Class<AudioPlayer, Engine::Component>& type) {
  type.Name("Fenwrit", "AudioPlayer");
  type.Field<&AudioPlayer::Clip>("Clip");
  type.Method<static_cast<void (AudioPlayer::*)()>(&AudioPlayer::Play),
              static_cast<void (AudioPlayer::*)(bool)>(&AudioPlayer::Play)>("Play");
}

void AudioPlayer::Play() { AudioManager::Inst()->AudioOnePlayShot(Clip); }
void AudioPlayer::Play(bool enable) {
  if (enable) Play();
}

}  // namespace Fenwrit
