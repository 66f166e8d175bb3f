#include "engine/present/sound_device.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/base/statics.h"

namespace Engine {

namespace {

constexpr int kRate = 44100;
constexpr size_t kQueueFrames = kRate / 4;  // at most a quarter second waits for the device

// The mix on its way to the device: written by the main thread once a frame,
// read by the device's thread; one lock guards the ring.
class DeviceOutput : public AudioOutput {
 public:
  explicit DeviceOutput(int rate) : rate_(rate), ring_(kQueueFrames * 2, 0.0f) {}
  int Rate() const override { return rate_; }

  void Write(const float* stereo, size_t frames) override {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < frames * 2; ++i) {
      if (count_ == ring_.size()) {  // the device fell behind: the oldest goes
        head_ = (head_ + 1) % ring_.size();
        --count_;
      }
      ring_[(head_ + count_) % ring_.size()] = stereo[i];
      ++count_;
    }
  }

  // The device's thread: what is queued, then silence.
  void Drain(float* out, size_t samples) {
    std::lock_guard lock(mutex_);
    const size_t n = std::min(samples, count_);
    for (size_t i = 0; i < n; ++i) out[i] = ring_[(head_ + i) % ring_.size()];
    head_ = (head_ + n) % ring_.size();
    count_ -= n;
    std::fill(out + n, out + samples, 0.0f);
  }

 private:
  int rate_;
  std::mutex mutex_;
  std::vector<float> ring_;
  size_t head_ = 0;
  size_t count_ = 0;
};

void Feed(void* user, Uint8* stream, int length) {
  static_cast<DeviceOutput*>(user)->Drain(reinterpret_cast<float*>(stream),
                                          static_cast<size_t>(length) / sizeof(float));
}

struct DeviceSlot {
  std::unique_ptr<DeviceOutput> output;
  std::string driver;
  // With the Application's statics the mixer may be gone already: only the device closes.
  ~DeviceSlot() { CloseDevice(); }
  void CloseDevice() {
    if (!output) return;
    Mix_HookMusic(nullptr, nullptr);  // waits for the device's thread to leave the feed
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    output.reset();
    driver.clear();
  }
};

DeviceSlot& Slot() { return Statics::Get<DeviceSlot>(); }

// The sound library writes its own errors to standard error while SDL probes
// for a device; without a sound card that is a wall of lines before ours.
// What went wrong reaches the log once, through SDL's error text.
void QuietSoundLibrary(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

bool SoundDevice::Open() {
  DeviceSlot& slot = Slot();
  if (slot.output) return true;
  snd_lib_error_set_handler(&QuietSoundLibrary);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Info(std::string("No sound device, the game is silent: ") + SDL_GetError());
    return false;
  }
  // Floats in stereo at the mix's rate: the library converts for the device.
  if (Mix_OpenAudioDevice(kRate, AUDIO_F32SYS, 2, 1024, nullptr, 0) != 0) {
    Log::Info(std::string("No sound device, the game is silent: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  slot.output = std::make_unique<DeviceOutput>(kRate);
  const char* driver = SDL_GetCurrentAudioDriver();
  slot.driver = driver ? driver : "";
  Mix_HookMusic(&Feed, slot.output.get());
  AudioMixer::Get().SetOutput(slot.output.get());
  return true;
}

void SoundDevice::Close() {
  DeviceSlot& slot = Slot();
  if (!slot.output) return;
  if (AudioMixer::Get().output() == slot.output.get()) AudioMixer::Get().SetOutput(nullptr);
  slot.CloseDevice();
}

bool SoundDevice::IsOpen() { return Slot().output != nullptr; }

int SoundDevice::Rate() { return Slot().output ? Slot().output->Rate() : 0; }

std::string SoundDevice::Driver() { return Slot().driver; }

}  // namespace Engine
