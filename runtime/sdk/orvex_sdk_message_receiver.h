#pragma once
// The older string-message receiver: the SDK's Java side addresses messages
// by method name to the scene object named `OrvexSDKBridge::sCBObjName`.
// Each method only writes log lines; a message that does not parse is an
// error line. Tokens and raw log-in messages are never logged.

#include <string>

#include "engine/scene/component.h"

class OrvexSDKMessageReceiver : public Engine::Component {
 public:
  static void Describe(Engine::Class<OrvexSDKMessageReceiver, Engine::Component>& type);

  void callback(const std::string& jsonParams);
  void checkPrivacySuccess(const std::string& msg);
  void initSuccess(const std::string& msg);
  void onLogoutSuccess(const std::string& msg);
  void onBindAccountSuccess(const std::string& msg);
  void onLoginSuccess(const std::string& msg);
  void iabPurchaseCallback(const std::string& msg);
  void onIabQuerySkuDetailsSuccess(const std::string& msg);
  void onCSMsgCountChange(const std::string& msg);
  // The share results: the method name, then the message.
  void fbShareLinkCallback(const std::string& msg);
  void fbSharePhotoCallback(const std::string& msg);
  void fbShareVideoCallback(const std::string& msg);
  void fbShareMediaCallback(const std::string& msg);
  void instagramShareCallback(const std::string& msg);
  void twShareLinkCallback(const std::string& msg);
  void tiktokShareCallback(const std::string& msg);
  void lineShareCallback(const std::string& msg);
  void sendShareCallback(const std::string& msg);
};
