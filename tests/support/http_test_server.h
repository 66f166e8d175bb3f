/*
 * Binds a loopback listener, then passes each accepted descriptor to a worker thread that reads
 * and parses the request, calls the handler and writes the answer it returns. Waits for incoming
 * data go through one short polling loop that also watches a shared stop flag, which is how the
 * destructor gets waiting threads to finish. The counters are atomic, so a test can read them
 * while workers run. The handler runs on those workers with no lock held, so one that touches
 * shared state must synchronise it.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of the HTTP client: one
// thread accepts, one thread a connection, one request a connection. The
// handler sees each request and says what to answer; an answer marked
// `hang` is never sent, so the client's time-out is what ends the request.
// Destroying the server closes every connection and joins its threads.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Tests {

class HttpTestServer {
 public:
  struct Request {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Names compare without regard to case and the first match in arrival order wins. An absent
    // header and one with an empty value both give "".
    std::string Header(const std::string& name) const {
      for (const auto& [n, v] : headers)
        if (Lower(n) == Lower(name)) return v;
      return "";
    }
  };
  struct Answer {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool hang = false;                                // never answer; wait until the client leaves
    bool withoutLength = false;                       // no Content-Length: the body ends when the link closes
    // Content-Length still states the full body: with 10 bytes and a value of 4, the client is
    // promised 10 and receives 4. A value past the end sends the whole body, then waits.
    std::optional<size_t> stallAfter = std::nullopt;  // send this many body bytes, then wait until the client leaves
  };
  using Handler = std::function<Answer(const Request&)>;

  explicit HttpTestServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Zeroed, so the port stays 0 and the system picks a free one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 16) != 0)
      std::abort();
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, once the listener and port are set.
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }
  ~HttpTestServer() {
    stop_ = true;
    // Joined before the workers are collected: after this nothing can add to the list.
    acceptor_.join();
    std::vector<std::thread> workers;
    {
      std::lock_guard lock(mutex_);
      workers.swap(workers_);
    }
    for (auto& w : workers) w.join();
    close(listener_);
  }
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int Requests() const { return requests_.load(); }
  int Connections() const { return connections_.load(); }

 private:
  static std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
  }

  // Waits for the socket to become readable, checking the stop flag in between.
  bool WaitReadable(int fd) {
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      const int n = poll(&p, 1, 20);
      // A hang-up or socket error also counts as readable; the recv that follows reports it.
      if (n > 0) return true;
      if (n < 0) return false;
    }
    return false;
  }

  void AcceptLoop() {
    while (WaitReadable(listener_)) {
      const int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      connections_.fetch_add(1);
      std::lock_guard lock(mutex_);
      workers_.emplace_back([this, fd] { Serve(fd); });
    }
  }

  void Serve(int fd) {
    std::string data;
    Request request;
    size_t headerEnd = std::string::npos;
    size_t bodyLength = 0;
    char buffer[4096];
    // Whole request: headers, then as many body bytes as Content-Length says.
    while (headerEnd == std::string::npos || data.size() < headerEnd + 4 + bodyLength) {
      if (!WaitReadable(fd)) return Close(fd);
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return Close(fd);
      data.append(buffer, static_cast<size_t>(n));
      // Searches all data so far, since the blank line may be split between two reads.
      if (headerEnd == std::string::npos) headerEnd = data.find("\r\n\r\n");
      // An empty method means the head has not been parsed yet, so later body reads skip this.
      if (headerEnd != std::string::npos && request.method.empty()) {
        Parse(data.substr(0, headerEnd), request);
        const std::string length = request.Header("Content-Length");
        // With the head ending at offset 50 and a length of 10, reading goes on until 64 bytes are
        // held.
        bodyLength = length.empty() ? 0 : static_cast<size_t>(std::stoul(length));
      }
    }
    request.body = data.substr(headerEnd + 4, bodyLength);
    // Counted before the handler runs, so hung requests count, while connections dropped
    // mid-request do not.
    requests_.fetch_add(1);
    const Answer answer = handler_(request);
    if (answer.hang) {
      while (WaitReadable(fd)) {
        // Input is discarded; 0 means the client closed its side.
        if (recv(fd, buffer, sizeof buffer, 0) <= 0) break;
      }
      return Close(fd);
    }
    std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " " + answer.reason + "\r\n";
    for (const auto& [name, value] : answer.headers) out += name + ": " + value + "\r\n";
    // Added even if the handler's headers already contain one, unless `withoutLength` is set.
    if (!answer.withoutLength) out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += answer.stallAfter ? answer.body.substr(0, *answer.stallAfter) : answer.body;
    size_t sent = 0;
    while (sent < out.size()) {
      // Without MSG_NOSIGNAL, a client that has already left would raise SIGPIPE and end the test
      // process. A send may be partial, hence the loop.
      const ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    if (answer.stallAfter) {
      while (WaitReadable(fd)) {
        if (recv(fd, buffer, sizeof buffer, 0) <= 0) break;
      }
    }
    Close(fd);
  }

  static void Parse(const std::string& head, Request& request) {
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const size_t a = first.find(' ');
    const size_t b = first.find(' ', a + 1);
    request.method = first.substr(0, a);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving two characters from 4: "/a".
    request.path = first.substr(a + 1, b - a - 1);
    while (lineEnd != std::string::npos) {
      const size_t start = lineEnd + 2;
      lineEnd = head.find("\r\n", start);
      const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
      const size_t colon = line.find(':');
      // `lineEnd` has already moved on, so skipping a line without a colon still advances.
      if (colon == std::string::npos) continue;
      size_t valueStart = colon + 1;
      while (valueStart < line.size() && line[valueStart] == ' ') ++valueStart;
      request.headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
    }
  }

  static void Close(int fd) {
    shutdown(fd, SHUT_RDWR);
    close(fd);
  }

  Handler handler_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::atomic<int> connections_{0};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> workers_;
};

}  // namespace Tests
