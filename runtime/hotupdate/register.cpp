/*
 * Connects the update code to reflection and to the boot. Installing runs no update step; it only
 * stores functions in two shared tables, the screen forwarders and the hooks of `Main`, so it has
 * to come before the boot calls through them.
 */
#include "runtime/hotupdate/register.h"

#include "engine/reflect/registry.h"
#include "runtime/boot/hot_update_module.h"
#include "runtime/boot/main.h"
#include "runtime/hotupdate/game_version.h"
#include "runtime/hotupdate/hot_update_loading.h"
#include "runtime/hotupdate/http_network_manager.h"

namespace Drask {

void RegisterHotUpdateClasses(Engine::Registry& registry) {
  registry.Register<Utils::NetworkManager>();
  registry.Register<HotUpdate::GameVersion>();
}

void InstallHotUpdate() {
  using HotUpdate::HotUpdateLoading;
  HotUpdateModule::Forwarders& screen = HotUpdateModule::Screen();
  screen.openLoading = &HotUpdateLoading::Open;
  screen.closeLoading = &HotUpdateLoading::Close;
  screen.setLoadingTipUp = &HotUpdateLoading::SetLoadingTipUp;
  screen.setLoadingTip = &HotUpdateLoading::SetLoadingTip;
  screen.setFXVisible = &HotUpdateLoading::SetFXVisible;
  screen.setProgress = &HotUpdateLoading::SetProgress;
  screen.setLoadingPercent = &HotUpdateLoading::SetLoadingPercent;
  screen.setTransferPercent = &HotUpdateLoading::SetTransferPercent;
  screen.setFileCheckPercent = &HotUpdateLoading::SetFileCheckPercent;
  screen.alertRetry = &HotUpdateLoading::AlertRetry;
  // The forwarder takes no argument, so the store address is read when the alert is raised, not
  // when this is installed. It must be set by then.
  screen.alertUpdateApp = [] { HotUpdateLoading::AlertUpdateApp(HotUpdate::GameVersion::forceupdate_url()); };
  Main::Hooks& hooks = Main::Seams();
  hooks.checkUpdate = &HotUpdate::GameVersion::CheckUpdate;
  hooks.clearOldContent = &HotUpdate::GameVersion::CheckDelOldRes;
}

}  // namespace Drask
