#pragma once
// The sound device: the Application's mix played through the platform's
// sound output. When a device opens, the mixer writes every frame's mix into
// a short queue that the device's own thread drains; without a device the
// mixer has no output, nothing is heard and the sources' clocks run on.
//
// One device for the running Application at most; it closes with the Application.

#include <string>

namespace Engine {

class SoundDevice {
 public:
  // Opens the default sound device and hands it to the mixer. False, after
  // one info line naming the reason, when there is none: the game is silent.
  static bool Open();
  // Gives the mixer no output and closes the device.
  static void Close();
  static bool IsOpen();
  // Frames a second of the open device, 0 when closed.
  static int Rate();
  // The driver in use ("pulseaudio", "alsa", "disk", ...), empty when closed.
  static std::string Driver();
};

}  // namespace Engine
