/*
 * Registers the SDK facade and two SDK components with the given registry, so callers need not
 * include their headers.
 */
#include "runtime/sdk/register.h"

#include "engine/reflect/registry.h"
#include "runtime/sdk/iron_source_sdk.h"
#include "runtime/sdk/orvex_sdk_message_receiver.h"
#include "runtime/sdk/sdk_agent.h"

void RegisterSdkClasses(Engine::Registry& registry) {
  registry.Register<SDKAgent>();
  registry.Register<IronSourceSDK>();
  registry.Register<OrvexSDKMessageReceiver>();
}
