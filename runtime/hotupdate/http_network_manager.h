#pragma once
// One-shot HTTP requests for the update flow and for scripts: a GET, a form
// POST and a JSON POST, each answered once through a callback of two texts,
// the error and the response body. Each request runs as a tracked routine
// owned by the manager itself, polled once a frame on the main thread; any
// number may run at once. Not the game-server link (`Fenwrit.NetworkManager`).

#include <optional>
#include <string>

#include "engine/net/web_request.h"
#include "engine/reflect/class.h"
#include "engine/reflect/delegate.h"
#include "engine/scene/routine.h"
#include "runtime/core/singleton.h"

namespace Drask::Utils {

class NetworkManager : public Engine::Object, public Singleton<NetworkManager> {
 public:
  // The error is none after a successful `Get`, "" after a successful `Post`
  // or JSON POST; the body is given also when the request failed.
  using Callback = Engine::Delegate<void(std::optional<std::string> error, std::string body)>;

  static void Describe(Engine::Class<NetworkManager, Engine::Object>& type);

  int PostTimeout = 4;  // seconds, for `Get` and `Post`

  void Get(const std::string& url, Callback callback);
  // `data` is "name=value" pairs joined by "&"; a value is cut at a further
  // "=", and a piece without "=" sends its name with an empty value.
  void Post(const std::string& url, const std::string& data, Callback callback);
  void PostJson(const std::string& url, const std::string& jsonParam, Callback callback, int customTimeout);
  // The JSON POST routine, not started: the caller runs it.
  Engine::Ref<Engine::Enumerator> DoPostJson(const std::string& url, const std::string& data, Callback callback,
                                             int customTimeout);
  // A JSON POST request as `DoPostJson` sends it, unsent and without a time-out.
  Engine::Ref<Engine::WebRequest> GetPostRequest(const std::string& url, const std::string& data) const;

  // The form body of `data` (name=value pairs, URL-encoded, joined by "&").
  static std::string FormBody(const std::string& data);
  // The response headers as the failure log writes them: "{ A=1  B=2 }", or
  // "null" when there are none.
  static std::string HeadersText(const Engine::WebRequest& request);
  // The error text of a failed JSON POST.
  static std::string JsonPostError(const std::string& clientError, int64_t responseCode);

 private:
  static Engine::Routine GetRoutine(Engine::Ref<Engine::WebRequest> request, Callback callback);
  static Engine::Routine PostRoutine(Engine::Ref<Engine::WebRequest> request, Callback callback);
  static Engine::Routine JsonPostRoutine(std::string url, std::string data, Callback callback, int timeout);
};

}  // namespace Drask::Utils
