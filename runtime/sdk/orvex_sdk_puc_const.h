/*
 * Names the integers and strings exchanged with the publisher SDK, so that code can refer to them
 * without literals. Everything is a static compile-time constant, so the struct is used through
 * its name and needs no instance. The strings are compared or sent as they stand, so a changed
 * value changes what goes over the interface, while a changed C++ name does not.
 */
#pragma once
// The publisher SDK's vocabulary: billing result codes, JSON key names,
// language codes, push platforms, permission keys and share targets. The
// runtime reads only `KeyName_SKUs`, `KeyDefEvent`, `KeyProductId` and the
// language codes.

// NOLINTBEGIN(readability-identifier-naming): the SDK's own names.
struct OrvexSDKPucConst {
  // The codes run without a gap from -1 to 9. Zero is OK and Purchased is a separate code, so a
  // result must be compared with the named constant and not tested as true or false.
  static constexpr int Iab_Unspecified = -1;
  static constexpr int Iab_OK = 0;
  static constexpr int Iab_Purchased = 1;
  static constexpr int Iab_Pending = 2;
  static constexpr int Iab_Cancelled = 3;
  static constexpr int Iab_VerificationFailed = 4;
  static constexpr int Iab_ServiceBroken = 5;
  static constexpr int Iab_ServiceUnavailable = 6;
  static constexpr int Iab_NeedConsumption = 7;
  static constexpr int Iab_CannotConsume = 8;
  static constexpr int Iab_NotOwned = 9;

  static constexpr const char* KeyName_SKUs = "sku_list";
  static constexpr const char* KeyName_SKUType = "sku_type";
  // The same string as KeyProductId below; the two names are interchangeable on the wire.
  // KeyName_PRICE and KeyPrice likewise share "price".
  static constexpr const char* KeyName_SKU = "sku";
  static constexpr const char* KeyName_ServerID = "server_id";
  static constexpr const char* KeyName_NotifyURL = "notify_url";
  static constexpr const char* KeyName_Extra = "extra";
  // Not the key of KeyCnyPrice below, which is "cny_price".
  static constexpr const char* KeyName_RMB = "cny_cent";
  static constexpr const char* KeyName_USD = "usd_price";
  static constexpr const char* KeyName_PRICE = "price";
  static constexpr const char* KeyName_OrderId = "order_id";

  static constexpr const char* ENGLISH = "en";
  // The two Chinese codes carry a region after an underscore; the other languages use the bare
  // two-letter code.
  static constexpr const char* SIMPLIFIED_CHINESE = "zh_CN";
  static constexpr const char* TRADITIONAL_CHINESE = "zh_TW";
  static constexpr const char* Japanese = "ja";
  static constexpr const char* Thai = "th";
  static constexpr const char* Indonesian = "id";

  static constexpr const char* PUSH_PLATFORM_APNS = "APNS";
  static constexpr const char* PUSH_PLATFORM_JPUSH = "JPUSH";
  static constexpr const char* PUSH_PLATFORM_GETUI = "GETUI";
  static constexpr const char* PUSH_PLATFORM_FIREBASE = "FIREBASE";

  static constexpr const char* kPermissionDesc = "permission_description";
  static constexpr const char* kPermissionRejectResult = "permission_reject_result";
  static constexpr const char* kAddDefaultPermissionHint = "add_default_permission_hint";
  static constexpr const char* kPermissionHint = "permission_hint";
  static constexpr const char* kPermissions = "permissions";
  static constexpr const char* kRequiredPermissions = "required_permissions";

  // SDKAgent::AFStatisticsUpdateVersion writes this key as a literal, so the two have to stay
  // equal.
  static constexpr const char* KeyDefEvent = "def_event";
  static constexpr const char* KeyMethod = "method";
  static constexpr const char* KeyProductId = "sku";
  static constexpr const char* KeyProductDesc = "sku_desc";
  static constexpr const char* KeyPrice = "price";
  static constexpr const char* KeyCurrency = "currency";
  static constexpr const char* KeyCnyPrice = "cny_price";

  // Application identifiers of the share-target apps.
  static constexpr const char* Instagram = "com.instagram.android";
  static constexpr const char* Facebook = "com.facebook.katana";
  // An Android package name of the TikTok app, like the constant below: an installed copy may
  // carry either one.
  static constexpr const char* Zhiliaoapp = "com.zhiliaoapp.musically";
  static constexpr const char* TikTok = "com.ss.android.ugc.trill";
  static constexpr const char* Line = "jp.naver.line.android";
  static constexpr const char* Twitter = "com.twitter.android";
};
// NOLINTEND(readability-identifier-naming)
