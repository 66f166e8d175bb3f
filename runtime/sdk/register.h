#pragma once
// The SDK bridges' classes: the facade `SDKAgent` for the scripts, and the
// components that a scene places (`IronSourceSDK`, `OrvexSDKMessageReceiver`).

namespace Engine {
class Registry;
}

void RegisterSdkClasses(Engine::Registry& registry);
