/*
 * Plays clips as voices and mixes them into one stereo stream. A source adds itself to the mixer
 * while enabled and keeps its voices itself; at the end of each frame the mixer collects them,
 * resamples and sums them into its buffer, writes that to the output, and then advances every
 * source. Voice positions are in seconds, so playing time does not depend on the output or its
 * rate.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/base/statics.h"
#include "engine/scene/application.h"

namespace Engine {

void AudioSource::Describe(Class<AudioSource, Component>& type) {
  type.Name("Engine", "AudioSource");
  type.Field<&AudioSource::clip>("clip");
  type.Field<&AudioSource::loop>("loop");
  type.Field<&AudioSource::mute>("mute");
  type.Field<&AudioSource::volume>("volume");
  type.Field<&AudioSource::playOnAwake>("playOnAwake");
  type.Method<&AudioSource::Play>("Play");
  type.Method<&AudioSource::Stop>("Stop");
  type.Method<&AudioSource::PlayOneShot>("PlayOneShot").Defaults(1.0f);
  type.Property<&AudioSource::isPlaying>("isPlaying");
  type.Property<&AudioSource::time>("time");
}

void AudioSource::Awake() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnEnable() { AudioMixer::Get().Add(this); }

void AudioSource::OnDisable() {
  Stop();
  oneShots_.clear();
  AudioMixer::Get().Remove(this);
}

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) return;
  // Starts again from the beginning if already playing. The loop flag is copied here, so changing
  // it later takes effect at the next Play; volume and mute are read at each mix.
  main_ = Voice{clip, 0, 1, loop};
}

void AudioSource::Stop() { main_ = Voice{}; }

void AudioSource::PlayOneShot(const Ref<AudioClip>& oneShot, float volumeScale) {
  if (!oneShot || !IsActiveAndEnabled()) return;
  oneShots_.push_back(Voice{oneShot, 0, volumeScale, false});
}

bool AudioSource::isPlaying() const { return main_.clip != nullptr || !oneShots_.empty(); }

// The pointers lead into this source, so they hold only until its voices next change.
void AudioSource::Voices(std::vector<const Voice*>& out) const {
  if (main_.clip) out.push_back(&main_);
  for (const Voice& v : oneShots_) out.push_back(&v);
}

void AudioSource::Advance(float seconds) {
  auto move = [seconds](Voice& v) {
    const float length = v.clip->length();
    v.position += seconds;
    if (v.position < length) return true;
    if (v.loop && length > 0) {
      // Keeps the overshoot, so a loop stays in time: in a 2 s clip, 1.9 s plus 0.3 s goes on at
      // 0.2 s.
      v.position = std::fmod(v.position, length);
      return true;
    }
    return false;
  };
  if (main_.clip && !move(main_)) main_ = Voice{};
  std::erase_if(oneShots_, [&](Voice& v) { return !move(v); });
}

// ---------------------------------------------------------------------------

AudioMixer& AudioMixer::Get() {
  AudioMixer& mixer = Statics::Get<AudioMixer>();
  // Hooks into the frame once per mixer; a second hook would mix and advance everything twice a
  // frame.
  if (!mixer.installed_) {
    mixer.installed_ = true;
    // After the frame's steps, so what they started is heard in this frame.
    Application::Current().Phase(FramePhase::EndOfFrame).Add([] {
      AudioMixer::Get().Step(static_cast<float>(Application::Current().clock().unscaledDeltaTime));
    });
  }
  return mixer;
}

void AudioMixer::Add(AudioSource* source) {
  Handle<AudioSource> h(source);
  // A source listed twice would sound twice as loud and run at double speed.
  if (std::find(sources_.begin(), sources_.end(), h) == sources_.end()) sources_.push_back(h);
}

void AudioMixer::Remove(AudioSource* source) {
  Handle<AudioSource> h(source);
  std::erase(sources_, h);
}

void AudioMixer::Step(float seconds) {
  std::erase_if(sources_, [](const Handle<AudioSource>& h) { return !h; });
  if (!(seconds > 0)) return;
  if (output_ && output_->Rate() > 0) {
    const int rate = output_->Rate();
    // The fraction of a frame is carried over so that rounding never adds up to drift. At 48000
    // frames a second, 0.0101 s makes 484.8: 484 are written and 0.8 is owed to the next step.
    owed_ += static_cast<double>(seconds) * rate;
    const auto frames = static_cast<size_t>(owed_);
    owed_ -= static_cast<double>(frames);
    buffer_.assign(frames * 2, 0.0f);
    std::vector<const AudioSource::Voice*> voices;
    for (const Handle<AudioSource>& h : sources_) {
      AudioSource* s = h.Get();
      if (!s || s->mute || !s->IsActiveAndEnabled()) continue;
      voices.clear();
      s->Voices(voices);
      for (const AudioSource::Voice* v : voices) {
        const AudioClip& clip = *v->clip;
        // The source's volume is held to 0..1, but a one-shot's scale may exceed 1 and amplify.
        const float gain = std::clamp(s->volume, 0.0f, 1.0f) * std::max(v->volume, 0.0f);
        // Clip frames per output frame; the nearest earlier frame is taken, without interpolation.
        // A 22050 clip at rate 44100 steps by 0.5, so each frame is used twice.
        const double step = static_cast<double>(clip.frequency()) / rate;
        const auto total = static_cast<size_t>(clip.samples());
        const auto channels = static_cast<size_t>(clip.channels());
        double at = static_cast<double>(v->position) * clip.frequency();
        for (size_t f = 0; f < frames && total > 0; ++f, at += step) {
          auto frame = static_cast<size_t>(at);
          if (frame >= total) {
            if (!v->loop) break;
            frame %= total;
          }
          const float* sample = clip.data().data() + frame * channels;
          const float left = sample[0];
          // Mono goes to both sides; channels past the second are not heard.
          const float right = channels > 1 ? sample[1] : sample[0];
          buffer_[f * 2] += left * gain;
          buffer_[f * 2 + 1] += right * gain;
        }
      }
    }
    for (float& x : buffer_) x = std::clamp(x, -1.0f, 1.0f);
    if (frames > 0) output_->Write(buffer_.data(), frames);
  }
  // Comes after the mix, so a sound just started is heard from its first frame. Muted sources,
  // skipped above, move on here too.
  for (const Handle<AudioSource>& h : sources_)
    if (AudioSource* s = h.Get()) s->Advance(seconds);
}

}  // namespace Engine
