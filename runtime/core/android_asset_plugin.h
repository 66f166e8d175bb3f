#pragma once
// Reads files inside the Android application package (its packaged
// streaming-assets folder) through the Android plugin class
// `DraskAndroidHelper`. Paths are relative to the asset folder.
//
// Every call needs an Android player: in the editor, on another platform, or
// when the plugin class is not there, it fails with an ArgumentError that
// names this file and the missing plugin. The class handle is looked up on
// first use and kept for the Application's life.

#include <optional>
#include <string>

#include "engine/reflect/class.h"

class AndroidAssetPlugin {
 public:
  static void Describe(Engine::Class<AndroidAssetPlugin>& type);

  static bool IsAssetExists(const std::string& path);
  // None for a missing asset.
  static std::optional<std::string> GetAssetString(const std::string& path);
  static std::optional<std::string> GetAssetBytes(const std::string& path);

  // Installs the plugin class for the device's application archive when the
  // device is an Android player whose archive exists; called at start-up.
  static void InstallForDevice();
};
