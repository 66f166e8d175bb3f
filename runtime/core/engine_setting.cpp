/*
 * Keeps one shared settings object that is loaded on first use and held until a value changes.
 * Inst fills the cache from the resource, or from a default object made once. A setter that really
 * changes a value ends in ValueChange, which empties the cache and then raises the event, so the
 * next Inst call looks the resource up again.
 */
#include "runtime/core/engine_setting.h"

#include "engine/scene/resources.h"

namespace {

struct SettingState {
  Engine::Ref<EngineSetting> inst;      // the cached instance; none after a change
  Engine::Ref<EngineSetting> fallback;  // the default instance when no asset is stored
};

SettingState& State() { return Engine::Statics::Get<SettingState>(); }

}  // namespace

void EngineSetting::Describe(Engine::Class<EngineSetting, Engine::Object>& type) {
  using Engine::kStored;
  type.Field<&EngineSetting::usedAssetBundle>("usedAssetBundle", kStored);
  type.Field<&EngineSetting::openGameUpdate>("openGameUpdate", kStored);
  // This stored name begins with a capital, unlike the other stored names, and is the same as the
  // property name registered below.
  type.Field<&EngineSetting::assetBundleStripEngineVersion>("AssetBundleStripEngineVersion", kStored);
  type.Field<&EngineSetting::assetBundleEncrypt>("assetBundleEncrypt", kStored);
  type.Field<&EngineSetting::androidTargetArchitectures>("androidTargetArchitectures", kStored);
  type.Field<&EngineSetting::androidIdentifier>("androidIdentifier", kStored);
  type.Property<&EngineSetting::UsedAssetBundle, &EngineSetting::SetUsedAssetBundle>("UsedAssetBundle");
  type.Property<&EngineSetting::OpenGameUpdate, &EngineSetting::SetOpenGameUpdate>("OpenGameUpdate");
  type.Property<&EngineSetting::AssetBundleStripEngineVersion, &EngineSetting::SetAssetBundleStripEngineVersion>(
      "AssetBundleStripEngineVersion");
  type.Property<&EngineSetting::AssetBundleEncrypt, &EngineSetting::SetAssetBundleEncrypt>("AssetBundleEncrypt");
  type.Property<&EngineSetting::AndroidTargetArchitectures, &EngineSetting::SetAndroidTargetArchitectures>(
      "AndroidTargetArchitectures");
  type.Property<&EngineSetting::AndroidIdentifier, &EngineSetting::SetAndroidIdentifier>("AndroidIdentifier");
  type.Event<&EngineSetting::OnValueChange>("OnValueChange");
  type.Hidden();  // scripts reach the instance through Main.engineSetting
}

EngineSetting* EngineSetting::Inst() {
  SettingState& s = State();
  if (!s.inst) {
    s.inst = Engine::Resources::Load<EngineSetting>("Setting/EngineSetting");
    if (!s.inst) {
      // The same default instance each time, so values set at run time stay in force.
      if (!s.fallback) s.fallback = Engine::New<EngineSetting>();
      s.inst = s.fallback;
    }
  }
  return s.inst.Get();
}

void EngineSetting::ValueChange() {
  // The cache is emptied before the event, so a subscriber that calls Inst from its handler gets a
  // fresh lookup and not the old cached reference.
  State().inst.Reset();
  OnValueChange.Raise();
}
