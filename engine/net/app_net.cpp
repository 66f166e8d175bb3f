#include "engine/net/app_net.h"

#include "engine/base/statics.h"
#include "engine/scene/application.h"

namespace Engine {

AppNet::~AppNet() {
  if (!net_) return;
  net_->Stop();
  queue_.Discard();
  net_.reset();
}

void AppNet::Install(Application& app) {
  AppNet& self = app.statics().Slot<AppNet>();
  if (self.installed_) return;
  self.installed_ = true;
  // The phases end with the Application, before its statics: no connection to keep.
  app.Phase(FramePhase::Completions).Add([&self] { self.queue_.RunPending(); });
}

NetContext& AppNet::Context() {
  AppNet& self = Statics::Get<AppNet>();
  if (!self.net_) self.net_ = std::make_unique<NetContext>(self.queue_);
  return *self.net_;
}

}  // namespace Engine
