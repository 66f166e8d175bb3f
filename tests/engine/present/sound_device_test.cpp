// The sound device through the platform's capturing driver, and the silent
// game without one: sources keep their clocks either way.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/present/sound_device.h"
#include "tests/support/runtime_fixture.h"

namespace {

// Opens the sound device on SDL's disk driver, which writes the mix to a file, then on a driver
// name that does not exist, and checks what output the mixer is left with. Each test picks its
// driver through environment variables, which must be set before Open. The destructor closes the
// device and then clears the variables, so neither reaches the next test even when an ASSERT ends
// one early.
class SoundDeviceTest : public Tests::RuntimeFixture {
 protected:
  ~SoundDeviceTest() override {
    Engine::SoundDevice::Close();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
  }
};

TEST_F(SoundDeviceTest, ACapturingDeviceTakesTheMixAndClosingGivesTheMixerNoOutput) {
  const std::string file = (project_.Path() / "sound.raw").string();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  ASSERT_TRUE(Engine::SoundDevice::Open());
  EXPECT_TRUE(Engine::SoundDevice::Open());  // a second open keeps the device
  EXPECT_EQ(Engine::SoundDevice::Driver(), "disk");
  EXPECT_EQ(Engine::SoundDevice::Rate(), 44100);
  // Asserted rather than expected, because the next line goes through the pointer.
  ASSERT_NE(Engine::AudioMixer::Get().output(), nullptr);
  EXPECT_EQ(Engine::AudioMixer::Get().output()->Rate(), 44100);
  Frames(3, 0.05);
  Engine::SoundDevice::Close();
  EXPECT_FALSE(Engine::SoundDevice::IsOpen());
  EXPECT_EQ(Engine::AudioMixer::Get().output(), nullptr);
  EXPECT_EQ(Engine::SoundDevice::Rate(), 0);
}

TEST_F(SoundDeviceTest, WithoutADeviceTheGameIsSilentAndGoesOn) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(Engine::SoundDevice::Open());
  EXPECT_FALSE(Engine::SoundDevice::IsOpen());
  EXPECT_EQ(Engine::AudioMixer::Get().output(), nullptr);
  Frames(2, 0.05);
}

}  // namespace
