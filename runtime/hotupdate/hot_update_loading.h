#pragma once
// The update screen, which stands in front of everything from start-up until
// the scripts take over: a tip line, an upper line of sizes or counts, a
// slider with its effect, and a modal alert with one button (retry, or the
// store for an application update). The objects are authored in the boot
// scene under `Main.canvas` ("UIHotUpdate" and its children) and bound by
// name when the screen opens; nothing here creates them. Every text but the
// numbers is a string-table key, resolved when it is shown.
//
// All members are static; the boot reaches them through `HotUpdateModule`.
// Bindings are handles, so a screen destroyed under it only stops showing.
// Main thread only.

#include <cstdint>
#include <string>

#include "engine/reflect/delegate.h"

namespace Drask::HotUpdate {

class HotUpdateLoading {
 public:
  static void Open();
  static void Close();
  static void SetLoadingTip(const std::string& tip_key);
  static void SetLoadingTipUp(const std::string& tip_str);
  static void SetProgress(float percent);
  static void SetFXVisible(bool visible);
  static void SetLoadingPercent(float percent, int64_t finishedSize, int64_t totalSize);
  static void SetTransferPercent(int transferred, int total);
  static void SetFileCheckPercent(int transferred, int total);
  // The button answers one press: it closes the alert and calls `callback`.
  static void AlertRetry(const std::string& tips, Engine::Delegate<void()> callback);
  // The button stays: each press opens `shopUrl` on Android.
  static void AlertUpdateApp(const std::string& shopUrl);

  // "1.50M/12.00M": both sizes in the unit of the total.
  static std::string SizeText(int64_t finishedSize, int64_t totalSize);
  // "33%": the 32-bit quotient, rounded down; a total of 0 counts as done.
  static std::string PercentText(int transferred, int total);
};

}  // namespace Drask::HotUpdate
