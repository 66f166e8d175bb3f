/*
 * Builds web requests, runs each in its own routine and passes the outcome to a callback. The
 * three routines follow the same path: wait for the request, copy the body and any error out of
 * it, dispose of it, then report. They are static and take their arguments by value, so a
 * suspended routine does not depend on the caller's strings.
 */
#include "runtime/hotupdate/http_network_manager.h"

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/base/text.h"
#include "runtime/core/co_util.h"

namespace Drask::Utils {

namespace {

// application/x-www-form-urlencoded: letters, digits and "-_.*" stay, a blank is "+".
std::string FormEncode(const std::string& text) { return Engine::PercentEncode(text, "-_.*", true); }

// A JSON POST, unsent, without a time-out; an empty text sends no body.
Engine::Ref<Engine::WebRequest> JsonPostRequest(const std::string& url, const std::string& data) {
  // Shared by `GetPostRequest` and `JsonPostRoutine`, so a request handed out unsent has the same
  // body and header as one sent here.
  auto request = Engine::New<Engine::WebRequest>(url, "POST");
  if (!data.empty()) request->SetBody(data);
  request->SetRequestHeader("Content-Type", "application/json;charset=utf-8");
  return request;
}

// The callback runs after the request is done with; an error in it is the
// routine's error, which the routine runner logs.
void Report(const NetworkManager::Callback& callback, std::optional<std::string> error, std::string body) {
  // An empty callback is allowed: the request still runs and its outcome is dropped.
  if (callback) callback(std::move(error), std::move(body));
}

}  // namespace

void NetworkManager::Describe(Engine::Class<NetworkManager, Engine::Object>& type) {
  type.Name("Drask.Utils", "NetworkManager");
  type.Property<&NetworkManager::Inst>("Inst");
  type.Field<&NetworkManager::PostTimeout>("PostTimeout");
  type.Method<&NetworkManager::Get>("Get");
  type.Method<&NetworkManager::Post>("Post");
  type.Method<&NetworkManager::PostJson>("PostJson");
  type.Method<&NetworkManager::DoPostJson>("DoPostJson");
  type.Method<&NetworkManager::GetPostRequest>("GetPostRequest");
}

// Splits first and encodes afterwards, so "a=1&&b=x=y&c" becomes "a=1&b=x&c=": the empty piece
// vanishes, the second "=" cuts the value, and the bare name gets an empty one. Pass plain text,
// since text already encoded is encoded again and "%20" turns into "%2520".
std::string NetworkManager::FormBody(const std::string& data) {
  std::string body;
  for (const std::string& piece : Engine::Split(data, '&')) {
    if (piece.empty()) continue;
    const std::vector<std::string> parts = Engine::Split(piece, '=');
    const std::string value = parts.size() > 1 ? parts[1] : "";
    // Tests the text built so far rather than a position, so empty pieces at the front leave no
    // leading "&".
    if (!body.empty()) body += '&';
    body += FormEncode(parts[0]) + "=" + FormEncode(value);
  }
  return body;
}

std::string NetworkManager::HeadersText(const Engine::WebRequest& request) {
  const auto headers = request.ResponseHeaders();
  if (headers.empty()) return "null";
  std::string text = "{";
  for (const auto& [name, value] : headers) text += " " + name + "=" + value + " ";
  return text + "}";
}

// A failed request must not yield "", which the callback would read as success, so even no error
// text and code 0 give "http error: 0". With the text "timeout", code 0 gives "timeout" and code
// 500 gives "timeout. http error: 500".
std::string NetworkManager::JsonPostError(const std::string& clientError, int64_t responseCode) {
  if (clientError.empty()) return Engine::Format("http error: {0}", {responseCode});
  if (responseCode != 0) return clientError + Engine::Format(". http error: {0}", {responseCode});
  return clientError;
}

void NetworkManager::Get(const std::string& url, Callback callback) {
  auto request = Engine::New<Engine::WebRequest>(url, "GET");
  // The time-out is copied into the request here, so a later change of `PostTimeout` affects only
  // later requests.
  request->timeout = PostTimeout;
  CoUtil::StartCoroutine(GetRoutine(std::move(request), std::move(callback)).Start(), this, {});
}

void NetworkManager::Post(const std::string& url, const std::string& data, Callback callback) {
  auto request = Engine::New<Engine::WebRequest>(url, "POST");
  request->timeout = PostTimeout;
  request->SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  request->SetBody(FormBody(data));
  CoUtil::StartCoroutine(PostRoutine(std::move(request), std::move(callback)).Start(), this, {});
}

// Uses the caller's time-out in place of `PostTimeout`; the work itself is the routine that
// `DoPostJson` returns.
void NetworkManager::PostJson(const std::string& url, const std::string& jsonParam, Callback callback,
                              int customTimeout) {
  CoUtil::StartCoroutine(DoPostJson(url, jsonParam, std::move(callback), customTimeout), this, {});
}

Engine::Ref<Engine::Enumerator> NetworkManager::DoPostJson(const std::string& url, const std::string& data,
                                                           Callback callback, int customTimeout) {
  return JsonPostRoutine(url, data, std::move(callback), customTimeout).Start();
}

Engine::Ref<Engine::WebRequest> NetworkManager::GetPostRequest(const std::string& url, const std::string& data) const {
  return JsonPostRequest(url, data);
}

// Body and error are copied out before `Dispose`, because the callback runs after it. Success is
// reported as no error at all, where the two POST routines report an empty string, so a callback
// shared between them has to accept both.
Engine::Routine NetworkManager::GetRoutine(Engine::Ref<Engine::WebRequest> request, Callback callback) {
  co_yield request->SendWebRequest();
  std::string body = request->text();
  if (request->result() != Engine::WebRequest::Result::Success) {
    const std::string error = request->error();
    Engine::Log::Info(error);
    request->Dispose();
    Report(callback, error, std::move(body));
  } else {
    request->Dispose();
    Report(callback, std::nullopt, std::move(body));
  }
}

Engine::Routine NetworkManager::PostRoutine(Engine::Ref<Engine::WebRequest> request, Callback callback) {
  co_yield request->SendWebRequest();
  std::string body = request->text();
  std::string error;
  // `error` stays empty unless this branch runs, and that emptiness is what tells the callback of
  // success.
  if (request->result() != Engine::WebRequest::Result::Success) {
    error = request->error();
    Engine::Log::Info(error);
  }
  request->Dispose();
  Report(callback, error, std::move(body));
}

Engine::Routine NetworkManager::JsonPostRoutine(std::string url, std::string data, Callback callback, int timeout) {
  Engine::Ref<Engine::WebRequest> request = JsonPostRequest(url, data);
  // Set here because `JsonPostRequest` leaves the time-out alone.
  request->timeout = timeout;
  co_yield request->SendWebRequest();
  std::string body = request->text();
  std::string error;
  if (request->result() != Engine::WebRequest::Result::Success) {
    // The log line gets the code, the client error, the headers and the address separately, while
    // the callback gets only the text joined by `JsonPostError`. All of it has to be read while
    // the request is still undisposed.
    const int64_t code = request->responseCode();
    Engine::Log::Info(Engine::Format("POST ERROR code: {0}, err: {1}, header: {2}, url: {3}",
                                     {code, request->error(), HeadersText(*request), url}));
    error = JsonPostError(request->error(), code);
  }
  request->Dispose();
  Report(callback, error, std::move(body));
}

}  // namespace Drask::Utils
