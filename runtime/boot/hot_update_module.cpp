/*
 * Passes each screen call on to the matching std::function in one shared set. Every call looks the
 * set up afresh and tests the entry first, because calling an empty std::function throws;
 * forwarders can therefore be installed or replaced between calls.
 */
#include "runtime/boot/hot_update_module.h"

#include "engine/base/statics.h"

namespace Drask {

// The reference is mutable, and assigning to its entries is how a forwarder is installed.
HotUpdateModule::Forwarders& HotUpdateModule::Screen() { return Engine::Statics::Get<Forwarders>(); }

void HotUpdateModule::Describe(Engine::Class<HotUpdateModule, Engine::Object>& type) { type.Hidden(); }

void HotUpdateModule::OpenLoading() {
  if (Screen().openLoading) Screen().openLoading();
}
void HotUpdateModule::CloseLoading() {
  if (Screen().closeLoading) Screen().closeLoading();
}
void HotUpdateModule::SetLoadingTipUp(const std::string& tip) {
  if (Screen().setLoadingTipUp) Screen().setLoadingTipUp(tip);
}
void HotUpdateModule::SetLoadingTip(const std::string& tip) {
  if (Screen().setLoadingTip) Screen().setLoadingTip(tip);
}
void HotUpdateModule::SetFXVisible(bool visible) {
  if (Screen().setFXVisible) Screen().setFXVisible(visible);
}
void HotUpdateModule::SetProgress(float percent) {
  if (Screen().setProgress) Screen().setProgress(percent);
}
void HotUpdateModule::SetLoadingPercent(float percent, int64_t finishedSize, int64_t totalSize) {
  if (Screen().setLoadingPercent) Screen().setLoadingPercent(percent, finishedSize, totalSize);
}
void HotUpdateModule::SetTransferPercent(int transferred, int total) {
  if (Screen().setTransferPercent) Screen().setTransferPercent(transferred, total);
}
void HotUpdateModule::SetFileCheckPercent(int transferred, int total) {
  if (Screen().setFileCheckPercent) Screen().setFileCheckPercent(transferred, total);
}
void HotUpdateModule::AlertRetry(const std::string& tips, Engine::Delegate<void()> callback) {
  // The callback moves into the forwarder, which then decides when to run it. Without a forwarder
  // it is dropped uncalled, so no retry follows.
  if (Screen().alertRetry) Screen().alertRetry(tips, std::move(callback));
}
void HotUpdateModule::AlertUpdateApp() {
  if (Screen().alertUpdateApp) Screen().alertUpdateApp();
}

}  // namespace Drask
