#pragma once
// The socket layer of the running Application: one NetContext, made on first
// use, whose main-thread completions run in the frame's completions phase.
//
// Lifetime: the slot lives in the Application's statics. `Install` reserves it
// when the Application starts, before any class that keeps sockets in its own
// slot, so it goes after them: its pool threads stop first, then the jobs they
// left are dropped while the sockets' platform objects still stand.

#include <memory>

#include "engine/base/dispatch.h"
#include "engine/net/net_context.h"

namespace Engine {

class Application;

class AppNet {
 public:
  AppNet() = default;
  AppNet(const AppNet&) = delete;
  AppNet& operator=(const AppNet&) = delete;
  ~AppNet();

  // Reserves the slot of `app` and runs its completions once a frame.
  static void Install(Application& app);
  // The current Application's context, made on first use.
  static NetContext& Context();

 private:
  MainThreadQueue queue_;
  std::unique_ptr<NetContext> net_;
  bool installed_ = false;
};

}  // namespace Engine
