#pragma once
// A component that plays clips: its own clip (looping or once) and any number
// of overlapping one-shots. Playing time follows the engine's unscaled clock,
// so a sound ends when its length has passed, heard or not: a muted source
// plays on silently. Disabling a source stops everything it plays, and
// enabling it again replays nothing.
//
// What is heard comes from the Application's AudioMixer, which mixes every
// playing source once a frame into the output that the platform layer gives
// it (none: the mix is skipped, the clock still runs).

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/reflect/class.h"
#include "engine/scene/component.h"

namespace Engine {

class AudioSource : public Component {
 public:
  static void Describe(Class<AudioSource, Component>& type);

  Ref<AudioClip> clip;
  bool loop = false;
  bool mute = false;
  float volume = 1;
  bool playOnAwake = true;

  void Play();
  void Stop();
  // Plays the clip once beside whatever plays already; nothing for none.
  void PlayOneShot(const Ref<AudioClip>& oneShot, float volumeScale = 1);
  bool isPlaying() const;
  float time() const { return main_.clip ? main_.position : 0; }

  struct Voice {
    Ref<AudioClip> clip;
    float position = 0;  // seconds into the clip
    float volume = 1;
    bool loop = false;
  };
  // The mixer's view: the voices that play now.
  void Voices(std::vector<const Voice*>& out) const;
  // Advances every voice by `seconds`; ended voices go.
  void Advance(float seconds);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Voice main_;  // no clip when the source's own clip does not play
  std::vector<Voice> oneShots_;
};

// Where the mix goes: the platform's sound device, a file, or a test.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual int Rate() const = 0;  // frames a second; the mix is stereo floats
  virtual void Write(const float* stereo, size_t frames) = 0;
};

class AudioMixer {
 public:
  // The running Application's mixer; it steps once a frame.
  static AudioMixer& Get();
  // The output stays with its owner, who sets none before it goes.
  void SetOutput(AudioOutput* output) { output_ = output; }
  AudioOutput* output() const { return output_; }

  void Add(AudioSource* source);
  void Remove(AudioSource* source);
  // Mixes `seconds` of every playing source into the output, then moves the
  // voices on.
  void Step(float seconds);

 private:
  std::vector<Handle<AudioSource>> sources_;
  AudioOutput* output_ = nullptr;
  double owed_ = 0;  // frames not yet written, below one
  std::vector<float> buffer_;
  bool installed_ = false;
};

}  // namespace Engine
