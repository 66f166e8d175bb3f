#pragma once
// The update screen as the boot sees it. Each operation forwards to the
// screen's own operation of the same role; the forwarders are installed by the
// start-up wiring, and an operation without one does nothing.

#include <functional>
#include <string>

#include "engine/reflect/class.h"
#include "runtime/core/singleton.h"

namespace Drask {

class HotUpdateModule : public Engine::Object, public Singleton<HotUpdateModule> {
 public:
  struct Forwarders {
    std::function<void()> openLoading, closeLoading, alertUpdateApp;
    std::function<void(const std::string&)> setLoadingTipUp, setLoadingTip;
    std::function<void(bool)> setFXVisible;
    std::function<void(float)> setProgress;
    std::function<void(float, int64_t, int64_t)> setLoadingPercent;
    std::function<void(int, int)> setTransferPercent, setFileCheckPercent;
    std::function<void(const std::string&, Engine::Delegate<void()>)> alertRetry;
  };
  static Forwarders& Screen();

  static void Describe(Engine::Class<HotUpdateModule, Engine::Object>& type);

  void OpenLoading();
  void CloseLoading();
  void SetLoadingTipUp(const std::string& tip);
  void SetLoadingTip(const std::string& tip);
  void SetFXVisible(bool visible);
  void SetProgress(float percent);
  void SetLoadingPercent(float percent, int64_t finishedSize, int64_t totalSize);
  void SetTransferPercent(int transferred, int total);
  void SetFileCheckPercent(int transferred, int total);
  void AlertRetry(const std::string& tips, Engine::Delegate<void()> callback);
  void AlertUpdateApp();
};

}  // namespace Drask
