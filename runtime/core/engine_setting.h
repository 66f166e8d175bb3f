#pragma once
// The settings asset "Setting/EngineSetting" among the built-in resources.
// Readers go through `Inst`, which loads it once and caches it; a change of
// any value drops the cache and raises `OnValueChange`. Without a stored asset
// the defaults below hold, and values set at run time stay in force.

#include <string>

#include "engine/base/event.h"
#include "engine/reflect/class.h"

class EngineSetting : public Engine::Object {
 public:
  static void Describe(Engine::Class<EngineSetting, Engine::Object>& type);

  static EngineSetting* Inst();

  bool UsedAssetBundle() const { return usedAssetBundle; }
  void SetUsedAssetBundle(bool v) { Change(usedAssetBundle, v); }
  bool OpenGameUpdate() const { return openGameUpdate; }
  void SetOpenGameUpdate(bool v) { Change(openGameUpdate, v); }
  bool AssetBundleStripEngineVersion() const { return assetBundleStripEngineVersion; }
  void SetAssetBundleStripEngineVersion(bool v) { Change(assetBundleStripEngineVersion, v); }
  bool AssetBundleEncrypt() const { return assetBundleEncrypt; }
  void SetAssetBundleEncrypt(bool v) { Change(assetBundleEncrypt, v); }
  int AndroidTargetArchitectures() const { return androidTargetArchitectures; }
  void SetAndroidTargetArchitectures(int v) { Change(androidTargetArchitectures, v); }
  const std::string& AndroidIdentifier() const { return androidIdentifier; }
  void SetAndroidIdentifier(std::string v) { Change(androidIdentifier, std::move(v)); }

  // Drops the cached instance, then tells the subscribers.
  void ValueChange();

  Engine::Event<> OnValueChange;

  // Stored fields.
  bool usedAssetBundle = false;
  bool openGameUpdate = true;
  bool assetBundleStripEngineVersion = true;
  bool assetBundleEncrypt = true;
  int androidTargetArchitectures = 3;
  std::string androidIdentifier = "com.example.quillmere";

 private:
  template <typename T>
  void Change(T& field, T value) {
    if (field == value) return;
    field = std::move(value);
    ValueChange();
  }
};
