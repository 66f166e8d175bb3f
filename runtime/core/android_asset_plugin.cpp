/*
 * Answers asset queries by calling static methods of a Java helper class and turning the loosely
 * typed result into C++ values. Each query passes through `Helper`, which checks the platform and
 * finds the class, so `InstallForDevice` has to run before the first query where the class comes
 * from the archive.
 */
#include "runtime/core/android_asset_plugin.h"

#include <filesystem>
#include <system_error>

#include "engine/base/error.h"
#include "engine/base/statics.h"
#include "engine/scene/application.h"
#include "engine/vendors/drask_android_helper.h"
#include "engine/vendors/java_bridge.h"

namespace {

using Engine::Vendors::JavaClass;
using Engine::Vendors::JavaValue;

// Lives in the statics and holds a borrowed pointer that must not be deleted here.
struct PluginState {
  JavaClass* helper = nullptr;  // owned by the Application's Java bridge
};

bool OnAndroidPlayer() {
  const Engine::Device& device = Engine::Application::Current().device();
  return device.platform == Engine::RuntimePlatform::Android && !device.IsEditor();
}

[[noreturn]] void PluginFailed() {
  throw Engine::ArgumentError(
      "runtime/core/android_asset_plugin.cpp: the Android plugin failed; the plugin's library archive "
      "(DraskAndroidHelper) must be among the project's Android plugin libraries");
}

// The platform is checked on each call, the lookup is done only until it succeeds: a null result
// is not remembered, so a later call searches again.
JavaClass& Helper() {
  if (!OnAndroidPlayer()) PluginFailed();
  PluginState& state = Engine::Statics::Get<PluginState>();
  if (!state.helper) state.helper = Engine::Vendors::JavaBridge::Find(Engine::Vendors::DraskAndroidHelper::kClassName);
  if (!state.helper) PluginFailed();
  return *state.helper;
}

JavaValue Call(const char* method, const std::string& path) { return Helper().CallStatic(method, {path}); }

}  // namespace

void AndroidAssetPlugin::Describe(Engine::Class<AndroidAssetPlugin>& type) {
  type.Method<&IsAssetExists>("IsAssetExists");
  type.Method<&GetAssetString>("GetAssetString");
  type.Method<&GetAssetBytes>("GetAssetBytes");
}

// A result that is not a boolean counts as a missing asset.
bool AndroidAssetPlugin::IsAssetExists(const std::string& path) {
  const JavaValue v = Call("isAssetExists", path);
  const bool* b = std::get_if<bool>(&v);
  return b && *b;
}

std::optional<std::string> AndroidAssetPlugin::GetAssetString(const std::string& path) {
  JavaValue v = Call("getAssetString", path);
  if (auto* s = std::get_if<std::string>(&v)) return std::move(*s);
  return std::nullopt;
}

// The string is only a byte container here; it may hold zero bytes and need not be text.
std::optional<std::string> AndroidAssetPlugin::GetAssetBytes(const std::string& path) {
  JavaValue v = Call("getAssetBytes", path);
  if (auto* b = std::get_if<Engine::Vendors::JavaBytes>(&v)) return std::move(b->bytes);
  return std::nullopt;
}

void AndroidAssetPlugin::InstallForDevice() {
  if (!OnAndroidPlayer()) return;
  const std::string& archive = Engine::Application::Current().device().applicationPackage;
  std::error_code ec;
  // The overload with an error code reports a file system failure as false instead of throwing, so
  // an unreadable path simply leaves the helper uninstalled.
  if (archive.empty() || !std::filesystem::is_regular_file(archive, ec)) return;
  Engine::Vendors::DraskAndroidHelper::Install(archive);
}
