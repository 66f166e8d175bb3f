/*
 * Turns the bytes of a sound file into interleaved float samples held by a clip asset. FromBytes
 * tries the WAV decoder and then the Ogg one; each knows its format by the leading bytes and fills
 * a Decoded only on success, which is then moved into a new clip. RegisterKinds makes the same
 * path the reader for sound files, and OnUnload drops the samples while the clip object may live
 * on.
 */
#include "engine/audio/audio_clip.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/log.h"

// Last: the decoder's header defines short macro names.
#include <stb_vorbis.h>

namespace Engine {

namespace {

// Builds the value byte by byte, lowest first, so neither the host's byte order nor the alignment
// of p matters. The caller checks that four bytes are there.
uint32_t U32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

struct Decoded {
  int channels = 0;
  int frequency = 0;
  std::vector<float> data;
};

// RIFF/WAVE with a "fmt " chunk of PCM (format 1) or float (format 3) data,
// also in the extensible form; false for anything else.
bool DecodeWav(std::string_view bytes, Decoded& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return false;
  int format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  const unsigned char* samples = nullptr;
  size_t sampleBytes = 0;
  for (size_t at = 12; at + 8 <= size;) {
    const uint32_t length = U32(p + at + 4);
    const unsigned char* body = p + at + 8;
    const size_t available = size - at - 8;
    if (std::memcmp(p + at, "fmt ", 4) == 0) {
      if (length < 16 || available < 16) return false;
      format = U16(body);
      channels = U16(body + 2);
      rate = U32(body + 4);
      bits = U16(body + 14);
      // The extensible form keeps the real format code in the first two bytes of its sub-format
      // field, at offset 24, hence the 26 bytes asked for.
      if (format == 0xFFFE && length >= 26 && available >= 26) format = U16(body + 24);  // extensible
    } else if (std::memcmp(p + at, "data", 4) == 0) {
      samples = body;
      sampleBytes = std::min<size_t>(length, available);  // a cut file keeps what it has
    }
    if (length > available) break;
    // Chunks start on even offsets, so an odd length is followed by a pad byte: length 5 moves on
    // by 8 + 5 + 1 = 14.
    at += 8 + length + (length & 1);
  }
  const bool integer = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool floating = format == 3 && bits == 32;
  if (!samples || channels < 1 || channels > 8 || rate < 1000 || rate > 384000 || (!integer && !floating)) return false;
  const size_t width = static_cast<size_t>(bits / 8);
  // Rounds down to whole frames: 10 bytes of 16-bit stereo are 5 samples, of which 4 are kept.
  const size_t count = sampleBytes / width / static_cast<size_t>(channels) * static_cast<size_t>(channels);
  out.channels = channels;
  out.frequency = static_cast<int>(rate);
  out.data.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* s = samples + i * width;
    float v = 0;
    if (floating) {
      std::memcpy(&v, s, 4);
      if (!(v >= -1 && v <= 1)) v = v > 1 ? 1 : v < -1 ? -1 : 0;  // also NaN
    } else if (bits == 8) {
      // 8-bit samples are unsigned with silence at 128, so 0 gives -1 and 255 about 0.992.
      v = (static_cast<float>(s[0]) - 128) / 128;
    } else if (bits == 16) {
      v = static_cast<float>(static_cast<int16_t>(U16(s))) / 32768;
    } else if (bits == 24) {
      // The three bytes go to the top of the word so that the shift back down by 8 extends the
      // sign: FF FF FF becomes -256, then -1.
      const int32_t raw = static_cast<int32_t>(uint32_t{s[0]} << 8 | uint32_t{s[1]} << 16 | uint32_t{s[2]} << 24);
      v = static_cast<float>(raw >> 8) / 8388608;
    } else {
      v = static_cast<float>(static_cast<double>(static_cast<int32_t>(U32(s))) / 2147483648.0);
    }
    out.data[i] = v;
  }
  return true;
}

bool DecodeOgg(std::string_view bytes, Decoded& out) {
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0) return false;
  int channels = 0, rate = 0;
  short* pcm = nullptr;
  const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              static_cast<int>(bytes.size()), &channels, &rate, &pcm);
  // The decoder reports failure as a negative count. On success the buffer is ours to free, and
  // frames counts samples per channel.
  if (frames < 0 || channels < 1 || rate < 1) {
    std::free(pcm);
    return false;
  }
  out.channels = channels;
  out.frequency = rate;
  out.data.resize(static_cast<size_t>(frames) * static_cast<size_t>(channels));
  for (size_t i = 0; i < out.data.size(); ++i) out.data[i] = static_cast<float>(pcm[i]) / 32768;
  std::free(pcm);
  return true;
}

}  // namespace

void AudioClip::Describe(Class<AudioClip, Asset>& type) {
  type.Name("Engine", "AudioClip");
  type.Property<&AudioClip::channels>("channels");
  type.Property<&AudioClip::frequency>("frequency");
  type.Property<&AudioClip::samples>("samples");
  type.Property<&AudioClip::length>("length");
}

Ref<AudioClip> AudioClip::FromBytes(std::string_view bytes, const std::string& name) {
  Decoded d;
  if (!DecodeWav(bytes, d) && !DecodeOgg(bytes, d)) {
    Log::Error("AudioClip " + name + ": not a WAV or Ogg Vorbis sound, or a damaged one");
    return nullptr;
  }
  auto clip = New<AudioClip>();
  clip->SetName(name);
  clip->channels_ = d.channels;
  clip->frequency_ = d.frequency;
  // Must come before the move, which empties d.data. Both decoders guarantee at least one channel.
  clip->frames_ = d.data.size() / static_cast<size_t>(d.channels);
  clip->data_ = std::move(d.data);
  return clip;
}

void AudioClip::OnUnload() {
  // Swapping with an empty vector gives the memory back, which clear() need not do. With no frames
  // left, samples() and length() are 0, so a voice still holding the clip is silent and ends at
  // its next advance.
  std::vector<float>().swap(data_);
  frames_ = 0;
}

void AudioClip::RegisterKinds() {
  // A damaged sound is logged by FromBytes; the asset layer then gives none.
  auto read = [](AssetData& d) -> Ref<Asset> { return FromBytes(d.bytes, d.name); };
  AssetKinds::Register(".wav", read);
  AssetKinds::Register(".ogg", read);
}

}  // namespace Engine
