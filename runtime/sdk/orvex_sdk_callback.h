#pragma once
// The proxy that implements the publisher SDK's Java callback interface. The
// SDK calls it on its own threads; each result becomes an entry of the SDK
// channel, and the proxy touches nothing else but the log and the captured
// bridge pieces (the toast). What a call throws is logged there: an error
// on an SDK thread never ends the process. User information and tokens stay
// out of the log.

#include <string>
#include <string_view>

#include "engine/vendors/java_bridge.h"
#include "runtime/sdk/orvex_sdk_bridge.h"
#include "runtime/sdk/sdk_channel.h"

class OrvexSDKCallback {
 public:
  // A proxy of the interface, feeding the channel that `bridge` holds at
  // each call. Main thread.
  static Engine::Ref<Engine::Vendors::JavaObject> Create(const Engine::Ref<OrvexSDKBridge::Shared>& bridge);

  // One interface call; any thread.
  static void Handle(SdkChannel& channel, OrvexSDKBridge::Shared& bridge, std::string_view method,
                     const Engine::Vendors::JavaArgs& args);

  // The product list of a querySkuDetailsSuccess, reshaped for the scripts:
  // {"skuDetails": [...]}. Throws for an item that is not such a product.
  static std::string ReshapeProducts(const Engine::Vendors::JavaValue& list);
};
