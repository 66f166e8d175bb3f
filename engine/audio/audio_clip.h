#pragma once
// A sound, decoded once into memory: PCM samples as floats, interleaved by
// channel. Made from the bytes of a WAV file (8, 16, 24 or 32-bit integer or
// 32-bit float samples) or an Ogg Vorbis file. A clip is an asset: ".wav"
// and ".ogg" files of packages and projects are read as clips, and
// unloading the package lets go of the samples.

#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"

namespace Engine {

class AudioClip : public Asset {
 public:
  static void Describe(Class<AudioClip, Asset>& type);

  // The clip of these bytes, or none (with a log line naming `name`) when
  // they are neither a WAV nor an Ogg Vorbis file, or are damaged.
  static Ref<AudioClip> FromBytes(std::string_view bytes, const std::string& name);

  // Reads ".wav" and ".ogg" files as clips, through the asset kinds.
  static void RegisterKinds();

  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Frames: one sample of every channel.
  int samples() const { return static_cast<int>(frames_); }
  float length() const { return frequency_ > 0 ? static_cast<float>(frames_) / static_cast<float>(frequency_) : 0; }
  const std::vector<float>& data() const { return data_; }

 protected:
  void OnUnload() override;

 private:
  int channels_ = 1;
  int frequency_ = 44100;
  size_t frames_ = 0;
  std::vector<float> data_;
};

}  // namespace Engine
