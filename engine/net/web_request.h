#pragma once
// One HTTP or HTTPS request and its answer. The transfer runs on the running
// Application's HTTP thread, so throughput does not hang on the frame rate;
// the main thread polls `isDone` (a routine yields the enumerator that
// `SendWebRequest` gives, which ends when the request is done). Connections
// to the same host are reused between requests, redirects are followed, the
// server certificate and host name are checked in the standard way, and only
// http and https are spoken.
//
// Ownership: the script or native caller holds the request; a request that
// is dropped or disposed while in flight is aborted. Results are read on the
// main thread only; the HTTP thread never touches the object itself.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/reflect/class.h"
#include "engine/scene/routine.h"

namespace Engine {

class WebRequest : public Object {
 public:
  static void Describe(Class<WebRequest, Object>& type);

  // How a finished request ended.
  enum class Result : int { InProgress = 0, Success = 1, ConnectionError = 2, ProtocolError = 3 };

  WebRequest();
  WebRequest(std::string url, std::string method);
  ~WebRequest() override;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Settings, read when the request is sent.
  std::string url;
  std::string method = "GET";
  int timeout = 0;  // seconds for the whole request; 0 waits for ever
  void SetRequestHeader(const std::string& name, const std::string& value);
  // The bytes sent as the body (a POST with no body sends none).
  void SetBody(std::string bytes) { body_ = std::move(bytes); }
  // Streams the answer's body into this file (created with its folders, or
  // replaced) instead of memory; `text` stays empty. A file that cannot be
  // written ends the request as a connection error.
  void SetDownloadFile(std::string path) { downloadFile_ = std::move(path); }

  // Starts the transfer; the enumerator ends when the request is done. A
  // second call gives the same wait and sends nothing more.
  Ref<Enumerator> SendWebRequest();
  // Ends a transfer in flight as a connection error "Request aborted".
  void Abort();
  // Aborts, and frees the answer's memory.
  void Dispose();

  // The answer, complete once `isDone`.
  bool isDone() const;
  Result result() const;
  // "" on success; else a connection error's text ("Request timeout",
  // "Cannot resolve destination host", "Cannot connect to destination host",
  // "Unable to complete SSL connection", "Request aborted", or the transfer's
  // own words) or, for an error status, the status line such as
  // "HTTP/1.1 500 Internal Server Error".
  std::string error() const;
  int64_t responseCode() const;  // 0 when no answer came
  std::string text() const;      // the body, decoded from its transfer encoding
  // Headers of the final answer in their order, names as the server wrote them.
  std::vector<std::pair<std::string, std::string>> ResponseHeaders() const;
  // The first header of that name (compared without case), or "".
  std::string GetResponseHeader(const std::string& name) const;
  float downloadProgress() const;  // 0 to 1; -1 while the size is unknown
  uint64_t downloadedBytes() const;

  // Requests of the running Application that were sent and are not done yet.
  static size_t InFlight();
  // Main thread. Blocks until a request of the running Application finishes,
  // or `limit` passes; true when one finished. Frame loops that must not run
  // ahead of a transfer wait here instead of sleeping.
  static bool WaitForCompletion(std::chrono::milliseconds limit);

  struct Transfer;  // state shared with the HTTP thread

 private:
  std::string body_;
  std::string downloadFile_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::shared_ptr<Transfer> transfer_;
  Ref<Enumerator> wait_;
};

// The wait that `SendWebRequest` gives: it ends when the request is done.
class WebRequestWait : public Enumerator {
 public:
  static void Describe(Class<WebRequestWait, Enumerator>& type) { type.Hidden(); }
  explicit WebRequestWait(std::shared_ptr<WebRequest::Transfer> transfer);
  bool MoveNext() override;
  Wait Current() const override { return Wait{}; }

 private:
  std::shared_ptr<WebRequest::Transfer> transfer_;
};

}  // namespace Engine
