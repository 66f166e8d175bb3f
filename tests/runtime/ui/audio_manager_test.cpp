// The music and sound player of a packed game, heard through a captured
// output of the mixer: clips out of real packages, switches saved in the
// player preferences and read again after a restart. The clock is stepped.

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "tests/support/packed_game.h"

namespace {

constexpr int kRate = 8000;

// A mono 16-bit WAV of a constant level.
std::string Wav(double seconds, double level) {
  const int frames = static_cast<int>(seconds * kRate);
  std::string data;
  const auto v = static_cast<int16_t>(level * 32767);
  for (int i = 0; i < frames; ++i) data += {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
  auto u32 = [](uint32_t x) { return std::string{char(x), char(x >> 8), char(x >> 16), char(x >> 24)}; };
  auto u16 = [](uint16_t x) { return std::string{char(x), char(x >> 8)}; };
  const std::string fmt = u16(1) + u16(1) + u32(kRate) + u32(kRate * 2) + u16(2) + u16(16);
  const std::string body = "WAVEfmt " + u32(16) + fmt + "data" + u32(static_cast<uint32_t>(data.size())) + data;
  return "RIFF" + u32(static_cast<uint32_t>(body.size())) + body;
}

class Capture : public Engine::AudioOutput {
 public:
  int Rate() const override { return kRate; }
  void Write(const float* stereo, size_t frames) override {
    for (size_t i = 0; i < frames; ++i) peak_ = std::max(peak_, std::abs(stereo[i * 2]));
  }
  // The loudest sample written since the last call.
  float Peak() { return std::exchange(peak_, 0.0f); }

 private:
  float peak_ = 0;
};

class Music : public Tests::PackedGame {
 protected:
  Music() {
    Asset("Assets/BundleResources/ConfigBundle/bundle.txt", R"([
      {"DirPath": "Assets/BundleResources/Luac", "Strategy": 0}, {"DirPath": "Assets/BundleResources/UI/Sounds"}])");
    Asset("Assets/BundleResources/UI/Sounds/theme.wav", Wav(0.5, 0.25));
    Asset("Assets/BundleResources/UI/Sounds/click.wav", Wav(0.2, 0.5));
  }
  ~Music() override {
    if (app_) Engine::AudioMixer::Get().SetOutput(nullptr);
  }
  void Play() {
    Start();
    Engine::AudioMixer::Get().SetOutput(&capture_);
    Launch();
    Run("A = Host.Fenwrit.AudioManager.Inst");
  }
  // A new run of the game on the same device: the saved preferences stay.
  void Restart() {
    Engine::AudioMixer::Get().SetOutput(nullptr);
    app_->Shutdown();
    app_.reset();
    Play();
  }
  // The loudest sample heard over a few frames.
  float Heard(int frames = 3) {
    capture_.Peak();
    Frames(frames, 0.05);
    return capture_.Peak();
  }
  Capture capture_;
};

TEST_F(Music, MusicIsHeardWhileItPlaysAndNotWhenSwitchedOffAlsoAfterARestart) {
  Play();
  EXPECT_TRUE(RunBool("return A.EnableMusic and A.EnableAudio"));
  EXPECT_TRUE(RunBool("return A.MusicSource.loop and not A.AudioSource.loop"));
  Run("A:PlayMusic('theme')");
  EXPECT_NEAR(Heard(30), 0.25f, 0.01f);  // 1.5 s: it loops on
  Run("A.EnableMusic = false");
  EXPECT_EQ(Heard(), 0.0f);
  Run("A:PlayMusic('theme')");  // a disabled channel plays nothing
  EXPECT_EQ(Heard(), 0.0f);
  Run("A.EnableMusic = true");  // the last music again, from its start
  EXPECT_NEAR(Run("return A.MusicSource.time").AsNumber(), 0.0, 1e-6);
  EXPECT_NEAR(Heard(), 0.25f, 0.01f);
  Run("A.EnableMusic = false");

  Restart();  // the key holds 0: the channel starts enabled, the music muted
  EXPECT_TRUE(RunBool("return A.EnableMusic"));
  Run("A:PlayMusic('theme')");
  EXPECT_TRUE(RunBool("return A.MusicSource.isPlaying and A.MusicSource.mute"));
  EXPECT_EQ(Heard(), 0.0f);
  Run("A.EnableMusic = true");
  EXPECT_NEAR(Heard(), 0.25f, 0.01f);
}

TEST_F(Music, SoundsOverlapOnTheirChannelAndItsSwitchSilencesThem) {
  Play();
  Run("A:PlayAudio('click') A:PlayAudio('click')");
  EXPECT_NEAR(Heard(2), 1.0f, 0.01f);  // two at 0.5 each
  Frames(2, 0.05);
  EXPECT_EQ(Heard(), 0.0f);  // both ended after 0.2 s
  Run("A:PlayAudio('click')");
  Run("A.EnableAudio = false");  // silences the one playing
  EXPECT_EQ(Heard(), 0.0f);
  Run("A.EnableAudio = true");  // and does not replay it
  EXPECT_EQ(Heard(), 0.0f);
  Run("A:PlayAudio('nothing-of-that-name') A:PlayMusic('nothing-either')");
  EXPECT_EQ(Heard(), 0.0f);
  EXPECT_FALSE(RunBool("return A.MusicSource.isPlaying"));
  Run("A.EnableMusic = true");  // before any music: stores 1 and the missing name plays nothing
  EXPECT_EQ(Heard(), 0.0f);
}

TEST_F(Music, ThePlayerComponentsPlayTheirClipThroughTheManager) {
  Play();
  Run(R"(click = Host.Drask.Resource.ResourceManager.LoadAsset('UI/Sounds/click')
    o = Host.Engine.SceneObject('Button') o:SetActive(false)
    onEnable = o:AddComponent(Host.Fenwrit.EnableAudioPlayer) onEnable.Clip = click
    onAsk = o:AddComponent(Host.Fenwrit.AudioPlayer) onAsk.Clip = click)");
  EXPECT_EQ(Heard(), 0.0f);
  Run("o:SetActive(true)");
  EXPECT_NEAR(Heard(2), 0.5f, 0.01f);
  Frames(2, 0.05);
  Run("onAsk:Play(false)");
  EXPECT_EQ(Heard(), 0.0f);
  Run("onAsk:Play(true) onEnable:Play()");
  EXPECT_NEAR(Heard(2), 1.0f, 0.01f);
}

// A pool's sound comes back by itself once it has stopped; a looping one stays out.
TEST_F(Music, APooledSoundDespawnsItselfWhenItStops) {
  Play();
  Run(R"(E = Host.Engine P = Host.Fenwrit.Pool
    speaker = E.SceneObject('Speaker'):AddComponent(E.AudioSource)
    speaker.clip = Host.Drask.Resource.ResourceManager.LoadAsset('UI/Sounds/click')
    group = P.PoolManager.CreateGroup('sounds')
    pool = P.ObjectPool() pool.Prefab = speaker group:InitializeObjectPool(pool)
    once = group:Spawn(speaker))");
  EXPECT_TRUE(RunBool("return once.isPlaying and pool.SpawnedCount == 1"));
  EXPECT_NEAR(Heard(2), 0.5f, 0.01f);
  Frames(4, 0.05);  // past its 0.2 s
  EXPECT_EQ(Run("return pool.SpawnedCount").AsInt(), 0);
  EXPECT_FALSE(RunBool("return once.sceneObject.activeSelf"));
  Run(R"(hum = E.SceneObject('Hum'):AddComponent(E.AudioSource) hum.clip = speaker.clip hum.loop = true
    hums = P.ObjectPool() hums.Prefab = hum group:InitializeObjectPool(hums)
    looped = group:Spawn(hum))");
  Frames(10, 0.05);
  EXPECT_TRUE(RunBool("return looped.isPlaying and hums.SpawnedCount == 1"));
}

}  // namespace
