// Clips decoded from real WAV and Ogg Vorbis bytes, and sources mixed into a
// captured output as the engine's clock runs.

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/reflect/class.h"
#include "tests/support/runtime_fixture.h"

namespace {

// Builds WAV and Ogg Vorbis bytes in memory, checks how they decode, then plays a clip through
// audio sources and measures what the mixer puts out. Capture takes the place of the output
// device: it tells the mixer this rate and stores the stereo samples it is given. WAV clips use
// the same rate, so 4000 frames last 0.5 s. A source test changes something, runs Frames and then
// reads Peak, which looks only at samples it has not yet seen.
constexpr int kRate = 8000;

// A mono or stereo WAV of a constant level, in the given sample format.
std::string Wav(int bits, int format, int channels, int frames, double level) {
  std::string data;
  // The channels are interleaved, but since all of them carry the same level the loop need not
  // tell them apart.
  for (int i = 0; i < frames * channels; ++i) {
    if (format == 3) {
      const float v = static_cast<float>(level);
      data.append(reinterpret_cast<const char*>(&v), 4);
    } else if (bits == 8) {
      // 8-bit WAV samples are unsigned with silence at 128, so a level of 0.5 becomes 191,
      // slightly under half of the swing.
      data += static_cast<char>(static_cast<int>(128 + level * 127));
    } else {
      // Deeper samples are signed and little-endian. At 16 bits, 0.5 gives 16383, written as the
      // bytes FF 3F. The 64-bit type leaves room for the 32-bit full scale.
      const auto v = static_cast<int64_t>(level * (std::pow(2.0, bits - 1) - 1));
      for (int b = 0; b < bits / 8; ++b) data += static_cast<char>((v >> (8 * b)) & 0xFF);
    }
  }
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  // The fields add up to the 16 bytes announced before them. For 16-bit stereo the byte rate is
  // 8000 * 2 * 2 = 32000 and a frame takes 4 bytes.
  std::string fmt = u16(static_cast<uint16_t>(format)) + u16(static_cast<uint16_t>(channels)) + u32(kRate) +
                    u32(static_cast<uint32_t>(kRate * channels * bits / 8)) +
                    u16(static_cast<uint16_t>(channels * bits / 8)) + u16(static_cast<uint16_t>(bits));
  // The RIFF size counts from 'WAVE' on and leaves out the tag and the size field themselves, so
  // it is the length of body.
  std::string body = "WAVEfmt " + u32(16) + fmt + "data" + u32(static_cast<uint32_t>(data.size())) + data;
  return "RIFF" + u32(static_cast<uint32_t>(body.size())) + body;
}

// A real Ogg Vorbis file of a 440 Hz tone, made by the reference encoder.
std::string Ogg(double seconds) {
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_encode_init_vbr(&info, 1, 22050, 0.4f);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 7);
  std::string out;
  ogg_page page;
  ogg_packet header, commentPacket, codebooks;
  // A decoder needs these three header packets before any audio, and in this order.
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentPacket);
  ogg_stream_packetin(&stream, &codebooks);
  // Moves finished pages to out. Without flush only pages that have filled up are taken; with it a
  // partly filled page is closed as well.
  auto drain = [&](bool flush) {
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
      out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
      out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    }
  };
  // Flushing here makes the audio start on a fresh page, as the Vorbis mapping for Ogg requires.
  drain(true);
  const int frames = static_cast<int>(seconds * 22050);
  float** buffer = vorbis_analysis_buffer(&dsp, frames);
  for (int i = 0; i < frames; ++i) buffer[0][i] = static_cast<float>(0.5 * std::sin(2 * M_PI * 440 * i / 22050.0));
  vorbis_analysis_wrote(&dsp, frames);
  // Zero samples mark the end of the signal. Without this call the encoder would keep waiting for
  // more input and hold back the last blocks.
  vorbis_analysis_wrote(&dsp, 0);
  ogg_packet packet;
  // Each block is analysed and handed to the bitrate manager, which may give out zero or more
  // packets, hence the inner loop.
  while (vorbis_analysis_blockout(&dsp, &block) == 1) {
    vorbis_analysis(&block, nullptr);
    vorbis_bitrate_addblock(&block);
    while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
      ogg_stream_packetin(&stream, &packet);
      drain(false);
    }
  }
  drain(true);
  // The block and the encoder state refer to info, so info is cleared last.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

// Keeps everything the mixer writes.
class Capture : public Engine::AudioOutput {
 public:
  int Rate() const override { return kRate; }
  // A frame is one left and one right float, so twice the frame count is copied.
  void Write(const float* stereo, size_t frames) override {
    samples.insert(samples.end(), stereo, stereo + frames * 2);
  }
  // The loudest left sample written since the last call.
  float Peak() {
    float peak = 0;
    // Every second value is a left sample. The step stays aligned because Write appends whole
    // frames, which keeps read even.
    for (size_t i = read; i < samples.size(); i += 2) peak = std::max(peak, std::abs(samples[i]));
    // Moving the mark makes a call whose result is ignored a way to discard what was played so
    // far. With nothing new the peak is 0.
    read = samples.size();
    return peak;
  }
  std::vector<float> samples;
  size_t read = 0;
};

TEST(AudioClipTest, WavAndOggBytesDecodeAndDamagedOnesDoNot) {
  Tests::LogCapture log;
  Engine::Application app;
  struct Case {
    int bits, format, channels;
  };
  // samples() counts frames, not single values: stereo also gives 4000, and the length stays 0.5
  // s.
  for (const Case c : {Case{8, 1, 1}, Case{16, 1, 2}, Case{24, 1, 1}, Case{32, 1, 2}, Case{32, 3, 1}}) {
    auto clip = Engine::AudioClip::FromBytes(Wav(c.bits, c.format, c.channels, 4000, 0.5), "tone");
    ASSERT_TRUE(clip) << c.bits;
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->samples(), 4000);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    EXPECT_NEAR(clip->data()[10], 0.5f, 0.01f) << c.bits;
  }
  auto ogg = Engine::AudioClip::FromBytes(Ogg(1.0), "tone.ogg");
  ASSERT_TRUE(ogg);
  EXPECT_EQ(ogg->frequency(), 22050);
  EXPECT_NEAR(ogg->length(), 1.0f, 0.05f);
  float peak = 0;
  for (float v : ogg->data()) peak = std::max(peak, std::abs(v));
  // Vorbis is lossy, so the peak of the 0.5 tone is only roughly kept.
  EXPECT_NEAR(peak, 0.5f, 0.1f);

  log.Expect("AudioClip");
  const std::string wav = Wav(16, 1, 1, 100, 0.5);
  const std::string oggBytes = Ogg(0.2);
  // In turn: no bytes, a bare tag, a WAV cut off inside its format fields (they run to byte 36),
  // an Ogg tag followed by text, an Ogg file cut to a third, and zeros.
  for (const std::string& bad : {std::string(), std::string("RIFF"), wav.substr(0, 30), std::string("OggS garbage"),
                                 oggBytes.substr(0, oggBytes.size() / 3), std::string(1000, '\0')})
    EXPECT_FALSE(Engine::AudioClip::FromBytes(bad, "broken")) << bad.size();
}

class AudioSourceTest : public Tests::RuntimeFixture {
 protected:
  AudioSourceTest() {
    Launch("");
    Engine::AudioMixer::Get().SetOutput(&capture_);
    auto env = Drask::LuaModule::Inst()->LuaEnv();
    // A clip is an asset: its holder (here the test, in a game its package) keeps it.
    beep_ = Engine::AudioClip::FromBytes(Wav(16, 1, 1, kRate / 2, 0.25), "beep");
    env->SetGlobal("beep", Engine::Convert<Engine::Ref<Engine::AudioClip>>::To(beep_));
    Run("E = Host.Engine; speaker = E.SceneObject('Speaker'):AddComponent(E.AudioSource)");
  }
  // The mixer holds a bare pointer to capture_, which is destroyed before the base fixture, so the
  // pointer has to be taken back here.
  ~AudioSourceTest() override { Engine::AudioMixer::Get().SetOutput(nullptr); }
  // Lasts 0.5 s, ten frames of 0.05 s, at a level of 0.25, so the expected peaks are 0.25 for each
  // sound playing.
  Engine::Ref<Engine::AudioClip> beep_;
  Capture capture_;
};

TEST_F(AudioSourceTest, OneShotsOverlapAndEndWhenTheirLengthHasPassed) {
  Run("speaker:PlayOneShot(beep) speaker:PlayOneShot(beep)");
  EXPECT_TRUE(Run("return speaker.isPlaying").Truthy());
  Frames(6, 0.05);                            // 0.3 s
  EXPECT_NEAR(capture_.Peak(), 0.5f, 0.01f);  // two at 0.25 each
  Frames(6, 0.05);                            // 0.6 s: both ended at 0.5 s
  EXPECT_FALSE(Run("return speaker.isPlaying").Truthy());
  // The sounds were still audible from 0.3 s to 0.5 s; this call skips that part so the next one
  // sees only what follows.
  capture_.Peak();
  Frames(2, 0.05);
  EXPECT_EQ(capture_.Peak(), 0.0f);
}

TEST_F(AudioSourceTest, ALoopingClipPlaysOnAndMuteSilencesItWithoutStoppingTime) {
  Run("speaker.clip = beep speaker.loop = true speaker:Play()");
  Frames(30, 0.05);  // 1.5 s, three times the clip
  EXPECT_TRUE(Run("return speaker.isPlaying").Truthy());
  EXPECT_NEAR(capture_.Peak(), 0.25f, 0.01f);
  Run("speaker.mute = true");
  Frames(4, 0.05);
  EXPECT_EQ(capture_.Peak(), 0.0f);
  EXPECT_NEAR(Run("return speaker.time").AsNumber(), 0.2, 0.01);  // 1.7 s into a 0.5 s loop
  // Mute is lifted together with the stop, so the silence that follows is due to Stop alone.
  Run("speaker.mute = false speaker:Stop()");
  Frames(2, 0.05);
  EXPECT_EQ(capture_.Peak(), 0.0f);
}

TEST_F(AudioSourceTest, DisablingASourceStopsItsSoundsAndEnablingItReplaysNothing) {
  Run("speaker:PlayOneShot(beep) speaker.clip = beep speaker:Play()");
  Frames(2, 0.05);
  EXPECT_GT(capture_.Peak(), 0.4f);
  Run("speaker.enabled = false");
  Frames(2, 0.05);
  EXPECT_EQ(capture_.Peak(), 0.0f);
  // A nil clip is accepted and starts nothing, so any sound heard here would be one of the two
  // from before the disabling.
  Run("speaker.enabled = true speaker:PlayOneShot(nil)");
  Frames(2, 0.05);
  EXPECT_EQ(capture_.Peak(), 0.0f);
  EXPECT_FALSE(Run("return speaker.isPlaying").Truthy());
}

}  // namespace
