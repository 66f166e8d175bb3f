/*
 * Feeds the receiver the text messages that the publisher SDK would send and checks the log lines
 * that result, since logging is all these messages lead to here.
 */
#include "runtime/sdk/orvex_sdk_message_receiver.h"

#include <gtest/gtest.h>

#include "engine/scene/scene_object.h"
#include "runtime/sdk/orvex_sdk_bridge.h"
#include "tests/support/runtime_fixture.h"

namespace {

using MessageReceiverTest = Tests::RuntimeFixture;

TEST_F(MessageReceiverTest, StringMessagesOnlyWriteLogLinesAndKeepTokensOut) {
  auto* object = Engine::SceneObject::Create(OrvexSDKBridge::sCBObjName);
  auto* receiver = object->AddComponent<OrvexSDKMessageReceiver>();
  log_.Expect("^OrvexSDKMessageReceiver iabPurchaseCallback: the message is not JSON$");

  // The nested paramString object is written back as compact JSON after the state.
  receiver->callback(R"({"state":"12","paramString":{"a":1}})");
  receiver->onLoginSuccess(R"({"userId":"u-77","token":"very-secret"})");
  receiver->iabPurchaseCallback(R"({"state":"1","channel":"google","sku":"gems_100"})");
  // Broken JSON is logged and not thrown, so the calls after it still run.
  receiver->iabPurchaseCallback("{broken");
  receiver->onIabQuerySkuDetailsSuccess("[1,2]");
  receiver->onCSMsgCountChange("4");
  receiver->tiktokShareCallback("shared");

  EXPECT_TRUE(log_.Contains(R"(^Orvex callback, Request:12 JsonParams:\{"a":1\}$)"));
  EXPECT_TRUE(log_.Contains("^onLoginSuccess userId:u-77$"));
  EXPECT_FALSE(log_.Contains("very-secret"));
  EXPECT_TRUE(log_.Contains("^state = 1, channel = google, sku = gems_100$"));
  EXPECT_TRUE(log_.Contains("^onIabQuerySkuDetailsSuccess is array: true$"));
  EXPECT_TRUE(log_.Contains("^Customer service msg count = 4$"));
  // The share callback writes two separate lines, its own name and then the text, each exactly
  // once.
  EXPECT_EQ(log_.Count("^tiktokShareCallback$"), 1);
  EXPECT_EQ(log_.Count("^shared$"), 1);
}

}  // namespace
