/*
 * Runs HTTP requests on a background thread and hands their answers to the main thread.
 * SendWebRequest copies the settings into a shared Transfer, starts the thread if there is none
 * yet and queues the Transfer there. The thread drives it through a curl multi handle, whose
 * callbacks collect headers, body and progress. At the end Finish publishes the answer under the
 * Transfer's mutex, and the getters of WebRequest read it from there. An abort travels as an
 * atomic flag followed by a wake-up of the thread. Since the thread works on the Transfer alone, a
 * WebRequest can be destroyed while its transfer still runs.
 */
#include "engine/net/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "engine/base/error.h"
#include "engine/base/statics.h"
#include "engine/base/text.h"

namespace Engine {

namespace {

// Declared ahead because Transfer keeps a weak pointer to it, while the class itself needs the
// full Transfer.
class HttpThread;

}  // namespace

// Written by the main thread before the transfer starts; then owned by the
// HTTP thread until `done`, which publishes the answer under `mutex`.
struct WebRequest::Transfer {
  // The request, fixed when it is sent.
  std::string url;
  std::string method;
  // Curl reads the body straight from this string without copying it, so it must not change while
  // the transfer runs.
  std::string body;
  long timeoutMs = 0;
  std::vector<std::string> headerLines;
  std::string downloadFile;  // the body goes here when set

  // The HTTP thread's working state.
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  // Collects the body when no download file is set; Finish moves it into `text`.
  std::string received;
  std::FILE* file = nullptr;  // open while the body streams into downloadFile
  bool fileFailed = false;
  std::vector<std::pair<std::string, std::string>> receivedHeaders;
  std::string statusLine;
  // Curl writes here while the transfer runs, so the buffer has to live as long as the easy
  // handle.
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // Any thread.
  std::atomic<bool> abort{false};
  std::atomic<uint64_t> downloaded{0};
  // -1 while the size of the body is unknown.
  std::atomic<int64_t> expected{-1};

  // The answer.
  mutable std::mutex mutex;
  // Set in the same locked block as the fields below, so a reader that finds it true under the
  // lock finds them complete.
  bool done = false;
  Result result = Result::InProgress;
  std::string error;
  int64_t code = 0;
  std::string text;
  std::vector<std::pair<std::string, std::string>> headers;

  // Weak, because the thread holds its transfers by shared pointer and a strong pointer back would
  // form a cycle. It is empty once the thread is gone, and Abort then has nobody to wake.
  std::weak_ptr<HttpThread> thread;
};

namespace {

using Transfer = WebRequest::Transfer;

// Turns a curl failure into the text that error() gives. Codes without fixed words use the detail
// that curl left in the transfer's error buffer, or curl's general text for the code when that
// buffer is empty.
std::string ErrorText(CURLcode code, const char* detail) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return "Request timeout";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "Cannot resolve destination host";
    case CURLE_COULDNT_CONNECT:
      return "Cannot connect to destination host";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
      return "Unable to complete SSL connection";
    case CURLE_ABORTED_BY_CALLBACK:
      return "Request aborted";
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "Unsupported protocol";
    case CURLE_WRITE_ERROR:
      return "Cannot write the downloaded file";
    default:
      return detail && *detail ? std::string(detail) : std::string(curl_easy_strerror(code));
  }
}

// "HTTP/1.1 404 Not Found" as the server sent it; a status line without its
// words (HTTP/2 has none) gets the usual ones.
std::string StatusText(const std::string& statusLine, int64_t code) {
  // The words start after the second blank. "HTTP/1.1 404 Not Found" has text there and is
  // returned unchanged; "HTTP/2 404" has no second blank and is rebuilt as "HTTP/2 404 Not Found".
  const size_t firstBlank = statusLine.find(' ');
  const size_t secondBlank = firstBlank == std::string::npos ? std::string::npos : statusLine.find(' ', firstBlank + 1);
  if (secondBlank != std::string::npos && secondBlank + 1 < statusLine.size()) return statusLine;
  static const std::map<int64_t, const char*> kWords = {{400, "Bad Request"},
                                                        {401, "Unauthorized"},
                                                        {403, "Forbidden"},
                                                        {404, "Not Found"},
                                                        {405, "Method Not Allowed"},
                                                        {408, "Request Timeout"},
                                                        {416, "Range Not Satisfiable"},
                                                        {429, "Too Many Requests"},
                                                        {500, "Internal Server Error"},
                                                        {502, "Bad Gateway"},
                                                        {503, "Service Unavailable"},
                                                        {504, "Gateway Timeout"}};
  const std::string version = firstBlank == std::string::npos ? "HTTP/1.1" : statusLine.substr(0, firstBlank);
  // A code outside the table gives just version and number, such as "HTTP/2 418".
  auto it = kWords.find(code);
  return version + " " + std::to_string(code) + (it == kWords.end() ? "" : std::string(" ") + it->second);
}

// Curl's write callback, which may run many times for one answer. Returning a count other than the
// bytes given makes curl stop with CURLE_WRITE_ERROR.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (t->downloadFile.empty()) {
    t->received.append(data, bytes);
    return bytes;
  }
  // Opened at the first piece of body, so a request that fails before that leaves an existing file
  // as it was. The body of an error status such as 404 goes into the file too.
  if (!t->file) {
    std::error_code ec;
    // The error code is not looked at: if the folder is still missing afterwards, fopen fails and
    // the check below reports it.
    std::filesystem::create_directories(std::filesystem::path(t->downloadFile).parent_path(), ec);
    t->file = std::fopen(t->downloadFile.c_str(), "wb");
  }
  if (!t->file || std::fwrite(data, 1, bytes, t->file) != bytes) {
    t->fileFailed = true;
    return 0;  // ends the transfer with a write error
  }
  return bytes;
}

// Curl calls this for each header line, including the status line and the blank line at the end,
// which matches neither branch. "Content-Type:  text/html" is stored as the pair "Content-Type"
// and "text/html".
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {
    // A new answer begins (after a redirect or an interim answer): its headers replace the last ones.
    t->statusLine = line;
    t->receivedHeaders.clear();
  } else if (const size_t colon = line.find(':'); colon != std::string::npos && colon > 0) {
    std::string value = line.substr(colon + 1);
    const size_t start = value.find_first_not_of(" \t");
    value = start == std::string::npos ? "" : value.substr(start);
    t->receivedHeaders.emplace_back(line.substr(0, colon), value);
  }
  return size * count;
}

// Called by curl again and again during a transfer; a nonzero return ends it with
// CURLE_ABORTED_BY_CALLBACK. Curl gives a total of 0 while it does not know the size, which is
// stored as -1. Relaxed order is enough, since no other data is published through these values.
int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  t->downloaded.store(static_cast<uint64_t>(now), std::memory_order_relaxed);
  t->expected.store(total > 0 ? static_cast<int64_t>(total) : -1, std::memory_order_relaxed);
  return t->abort.load(std::memory_order_relaxed) ? 1 : 0;
}

// The HTTP thread of one Application: one multi handle, so that connections
// are kept and reused between requests.
class HttpThread {
 public:
  HttpThread() {
    static std::once_flag once;
    // Curl's global setup must come before its other calls and is needed once per process, however
    // many HttpThread objects are made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    // Started last, when multi_ and the other members that Run uses are ready.
    thread_ = std::thread([this] { Run(); });
  }
  HttpThread(const HttpThread&) = delete;
  HttpThread& operator=(const HttpThread&) = delete;
  // Joins before touching active_ and the curl handles, which belong to the HTTP thread while it
  // runs. Transfers still active are then finished as aborted, so that their requests become done.
  ~HttpThread() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    // Cuts short the poll in Run, which could otherwise delay the join by up to a second.
    curl_multi_wakeup(multi_);
    thread_.join();
    for (auto& [easy, t] : active_) Finish(*t, CURLE_ABORTED_BY_CALLBACK);
    curl_multi_cleanup(multi_);
  }

  void Submit(std::shared_ptr<Transfer> t) {
    // Counted before the transfer is queued, so that Finish cannot subtract first and wrap the
    // unsigned count around.
    inFlight_.fetch_add(1);
    {
      std::lock_guard lock(mutex_);
      incoming_.push_back(std::move(t));
    }
    // Curl allows this call from another thread. If the HTTP thread is not polling just now, its
    // next poll returns at once, so the new transfer does not wait.
    curl_multi_wakeup(multi_);
  }
  void Wake() { curl_multi_wakeup(multi_); }
  size_t InFlight() const { return inFlight_.load(); }
  // Compares counters instead of waiting for a bare signal, so a transfer that finished between
  // two calls is not missed. With finished_ at 5 and seen_ at 3 it returns true at once and sets
  // seen_ to 5, so one true can stand for several transfers.
  bool WaitForCompletion(std::chrono::milliseconds limit) {
    std::unique_lock lock(finishedMutex_);
    const bool finished = finishedCv_.wait_for(lock, limit, [this] { return finished_ != seen_; });
    seen_ = finished_;
    return finished;
  }

 private:
  // One round takes the new transfers, lets curl move data, finishes what is complete and ends
  // what was aborted. It then sleeps until a socket is ready, a wake-up comes or a second has
  // passed.
  void Run() {
    for (;;) {
      std::vector<std::shared_ptr<Transfer>> taken;
      {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        // Swapped out so that the lock is not held, and Submit not kept waiting, while the curl
        // handles are set up.
        taken.swap(incoming_);
      }
      for (auto& t : taken) Start(std::move(t));
      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // Both values are passed by copy, because End removes the handle from multi_ and that
        // makes `msg` invalid.
        End(msg->easy_handle, msg->data.result);
      }
      // Aborts that came while the transfer waited for its connection.
      std::vector<CURL*> aborted;
      for (auto& [easy, t] : active_)
        if (t->abort.load()) aborted.push_back(easy);
      // Done in a second loop, because End erases from active_ and would break the iteration
      // above.
      for (CURL* easy : aborted) End(easy, CURLE_ABORTED_BY_CALLBACK);
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  // Sets up an easy handle and gives it to multi_. Curl gets raw pointers to the Transfer and its
  // buffers here, so the Transfer must stay alive until the handle is cleaned up.
  void Start(std::shared_ptr<Transfer> t) {
    CURL* easy = curl_easy_init();
    t->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, t->url.c_str());
    // Redirects have a list of their own, so both are set: a redirect to another scheme ends the
    // transfer instead of being followed.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
    // Keeps curl from using signals for timeouts, which do not suit a process with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, t->timeoutMs);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
    // Curl calls the progress callback only when this is 0, and that callback is how a running
    // transfer notices an abort.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, t.get());
    if (t->method == "GET") {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (t->method == "HEAD") {
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
      // Other verbs, such as PUT, are set up as a POST with the verb replaced, so they carry the
      // body in the same way.
      if (t->method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, t->method.c_str());
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      // With an explicit size the body may contain zero bytes; otherwise curl would measure it as
      // a C string.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->body.data());
    }
    for (const std::string& line : t->headerLines) t->headerList = curl_slist_append(t->headerList, line.c_str());
    // No "Expect: 100-continue" pause before a body.
    t->headerList = curl_slist_append(t->headerList, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headerList);
    // End finds the transfer by its handle here, and this share keeps it alive if the WebRequest
    // is dropped meanwhile.
    active_[easy] = std::move(t);
    curl_multi_add_handle(multi_, easy);
  }

  // Takes a transfer off multi_ and finishes it; a handle that is no longer in active_ is ignored.
  // An abort wins over curl's own code, so a transfer that completed just as Abort was called
  // still ends as "Request aborted".
  void End(CURL* easy, CURLcode code) {
    auto it = active_.find(easy);
    if (it == active_.end()) return;
    std::shared_ptr<Transfer> t = std::move(it->second);
    active_.erase(it);
    curl_multi_remove_handle(multi_, easy);
    Finish(*t, t->abort.load() ? CURLE_ABORTED_BY_CALLBACK : code);
  }

  // Closes the file, publishes the answer and then frees the curl objects. Runs on the HTTP
  // thread, or in the destructor after the join.
  void Finish(Transfer& t, CURLcode code) {
    long status = 0;
    // Read before the cleanup below frees the handle; stays 0 when no answer came.
    if (t.easy) curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (!t.downloadFile.empty()) {
      // An empty body still makes its (empty) file.
      if (!t.file && !t.fileFailed && code == CURLE_OK) OnBody(nullptr, 0, 0, &t);
      // fclose writes out what is still buffered, so a full disk may show up only here. That turns
      // a success into a write error, while an abort or a timeout keeps its own code.
      if (t.file && std::fclose(t.file) != 0) t.fileFailed = true;
      t.file = nullptr;
      if (t.fileFailed && (code == CURLE_OK || code == CURLE_WRITE_ERROR)) code = CURLE_WRITE_ERROR;
    }
    {
      std::lock_guard lock(t.mutex);
      t.code = status;
      t.text = std::move(t.received);
      t.headers = std::move(t.receivedHeaders);
      if (code != CURLE_OK) {
        t.result = WebRequest::Result::ConnectionError;
        t.error = ErrorText(code, t.errorBuffer);
      } else if (status >= 400) {
        // The transfer itself worked, so text and headers still hold what the server sent. A 404
        // lands here, a 204 counts as success.
        t.result = WebRequest::Result::ProtocolError;
        t.error = StatusText(t.statusLine, status);
      } else {
        t.result = WebRequest::Result::Success;
      }
      t.done = true;
    }
    if (t.easy) curl_easy_cleanup(t.easy);
    t.easy = nullptr;
    // Curl does not copy the header list, so it is freed after the handle that used it.
    curl_slist_free_all(t.headerList);
    t.headerList = nullptr;
    // Comes after `done`, so InFlight may for a moment still count a request whose isDone is
    // already true.
    inFlight_.fetch_sub(1);
    {
      std::lock_guard lock(finishedMutex_);
      // Changed under the lock, so that a waiter cannot check the old value and then miss the
      // signal. `done` is set by now, so the woken thread finds the request finished.
      ++finished_;
    }
    finishedCv_.notify_all();
  }

  CURLM* multi_ = nullptr;
  // Guards stop_ and incoming_, through which other threads reach the HTTP thread.
  std::mutex mutex_;
  bool stop_ = false;
  std::vector<std::shared_ptr<Transfer>> incoming_;
  std::map<CURL*, std::shared_ptr<Transfer>> active_;  // HTTP thread only
  std::atomic<size_t> inFlight_{0};
  std::mutex finishedMutex_;
  std::condition_variable finishedCv_;
  uint64_t finished_ = 0;  // transfers finished, under finishedMutex_
  uint64_t seen_ = 0;      // of those, the ones a waiter has seen
  std::thread thread_;
};

// The Application's HTTP thread, started by its first request and stopped
// with the Application.
struct HttpSlot {
  std::shared_ptr<HttpThread> thread;
};

}  // namespace

WebRequestWait::WebRequestWait(std::shared_ptr<WebRequest::Transfer> transfer) : transfer_(std::move(transfer)) {}

// True means keep waiting; it turns false on failure and abort as well as on success.
bool WebRequestWait::MoveNext() {
  std::lock_guard lock(transfer_->mutex);
  return !transfer_->done;
}

void WebRequest::Describe(Class<WebRequest, Object>& type) {
  type.Name("Engine", "WebRequest");
  type.Constructor<>();
  type.Constructor<std::string, std::string>();
  type.Field<&WebRequest::url>("url");
  type.Field<&WebRequest::method>("method");
  type.Field<&WebRequest::timeout>("timeout");
  type.Method<&WebRequest::SetRequestHeader>("SetRequestHeader");
  type.Method<&WebRequest::SetBody>("SetBody");
  type.Method<&WebRequest::SetDownloadFile>("SetDownloadFile");
  type.Method<&WebRequest::SendWebRequest>("SendWebRequest");
  type.Method<&WebRequest::Abort>("Abort");
  type.Method<&WebRequest::Dispose>("Dispose");
  type.Property<&WebRequest::isDone>("isDone");
  type.Property<&WebRequest::result>("result");
  type.Property<&WebRequest::error>("error");
  type.Property<&WebRequest::responseCode>("responseCode");
  type.Property<&WebRequest::text>("text");
  type.Method<&WebRequest::GetResponseHeader>("GetResponseHeader");
  type.Property<&WebRequest::downloadProgress>("downloadProgress");
  type.Property<&WebRequest::downloadedBytes>("downloadedBytes");
}

WebRequest::WebRequest() = default;

WebRequest::WebRequest(std::string address, std::string verb) : url(std::move(address)), method(std::move(verb)) {}

// The HTTP thread has its own share of the Transfer, so destroying the request does not wait for
// the transfer to end.
WebRequest::~WebRequest() { Abort(); }

// Line breaks are refused because the header goes out as text, where one would begin another
// header. Names are compared without case and the first spelling stays: "accept" set after
// "Accept" just replaces the value.
void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
  if (name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
      value.find_first_of("\r\n") != std::string::npos)
    throw ArgumentError("a header name or value with a line break or a colon in the name: '" + name + "'");
  for (auto& [n, v] : headers_) {
    if (ToLower(n) == ToLower(name)) {
      v = value;
      return;
    }
  }
  headers_.emplace_back(name, value);
}

Ref<Enumerator> WebRequest::SendWebRequest() {
  // The wait is kept after the request is done, so one object sends one request.
  if (wait_) return wait_;
  auto t = std::make_shared<Transfer>();
  // The settings are copied, so later changes to the object do not reach the running transfer.
  t->url = url;
  t->method = method.empty() ? "GET" : method;
  t->body = body_;
  // Seconds become milliseconds, 30 giving 30000; zero and negative values become 0, which is no
  // limit for curl.
  t->timeoutMs = timeout > 0 ? static_cast<long>(timeout) * 1000 : 0;
  t->downloadFile = downloadFile_;
  for (const auto& [name, value] : headers_) t->headerLines.push_back(name + ": " + value);
  HttpSlot& slot = Statics::Get<HttpSlot>();
  if (!slot.thread) slot.thread = std::make_shared<HttpThread>();
  t->thread = slot.thread;
  transfer_ = t;
  wait_ = New<WebRequestWait>(t);
  slot.thread->Submit(std::move(t));
  return wait_;
}

// The flag is set before the wake-up, so that the round it starts can see it. An answer already
// published does not change, and a request not yet sent has nothing to abort.
void WebRequest::Abort() {
  if (!transfer_) return;
  transfer_->abort.store(true);
  if (auto thread = transfer_->thread.lock()) thread->Wake();
}

void WebRequest::Dispose() {
  Abort();
  // Frees this object's copy; the Transfer has its own, which curl may still be reading.
  body_.clear();
  body_.shrink_to_fit();
  if (!transfer_) return;
  std::lock_guard lock(transfer_->mutex);
  if (!transfer_->done) return;  // the HTTP thread still owns its buffers
  transfer_->text.clear();
  transfer_->text.shrink_to_fit();
}

// This and the getters down to ResponseHeaders lock the Transfer and give a neutral value until
// `done`, so a half-written answer never shows.
bool WebRequest::isDone() const {
  if (!transfer_) return false;
  std::lock_guard lock(transfer_->mutex);
  return transfer_->done;
}

WebRequest::Result WebRequest::result() const {
  if (!transfer_) return Result::InProgress;
  std::lock_guard lock(transfer_->mutex);
  return transfer_->done ? transfer_->result : Result::InProgress;
}

std::string WebRequest::error() const {
  if (!transfer_) return "";
  std::lock_guard lock(transfer_->mutex);
  return transfer_->done ? transfer_->error : "";
}

int64_t WebRequest::responseCode() const {
  if (!transfer_) return 0;
  std::lock_guard lock(transfer_->mutex);
  return transfer_->done ? transfer_->code : 0;
}

// Copies the whole body on each call, so keep the result when it is needed more than once.
std::string WebRequest::text() const {
  if (!transfer_) return "";
  std::lock_guard lock(transfer_->mutex);
  return transfer_->done ? transfer_->text : "";
}

std::vector<std::pair<std::string, std::string>> WebRequest::ResponseHeaders() const {
  if (!transfer_) return {};
  std::lock_guard lock(transfer_->mutex);
  return transfer_->done ? transfer_->headers : std::vector<std::pair<std::string, std::string>>{};
}

std::string WebRequest::GetResponseHeader(const std::string& name) const {
  for (const auto& [n, v] : ResponseHeaders())
    if (ToLower(n) == ToLower(name)) return v;
  return "";
}

// A finished request gives 1 even if it failed. While it runs, 250 of 1000 expected bytes give
// 0.25.
float WebRequest::downloadProgress() const {
  if (!transfer_) return 0;
  if (isDone()) return 1;
  const int64_t expected = transfer_->expected.load(std::memory_order_relaxed);
  if (expected <= 0) return -1;
  return static_cast<float>(static_cast<double>(transfer_->downloaded.load(std::memory_order_relaxed)) /
                            static_cast<double>(expected));
}

uint64_t WebRequest::downloadedBytes() const {
  return transfer_ ? transfer_->downloaded.load(std::memory_order_relaxed) : 0;
}

// Returns false at once, without using up `limit`, when there is no HTTP thread yet and so nothing
// to wait for.
bool WebRequest::WaitForCompletion(std::chrono::milliseconds limit) {
  Statics* statics = Statics::Current();
  if (!statics || !statics->Has<HttpSlot>() || !statics->Slot<HttpSlot>().thread) return false;
  return statics->Slot<HttpSlot>().thread->WaitForCompletion(limit);
}

size_t WebRequest::InFlight() {
  Statics* statics = Statics::Current();
  if (!statics || !statics->Has<HttpSlot>()) return 0;
  const HttpSlot& slot = statics->Slot<HttpSlot>();
  return slot.thread ? slot.thread->InFlight() : 0;
}

}  // namespace Engine
