// The only file of the project that compiles Beast (it is slow to compile).
#include "engine/net/websocket_client.h"

#include <openssl/ssl.h>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <atomic>
#include <deque>
#include <utility>

#include "engine/base/error.h"
#include "engine/base/text.h"
#include "engine/net/net_context_impl.h"

namespace Engine {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using boost::system::error_code;

WebSocketClient::Address WebSocketClient::ParseAddress(const std::string& url) {
  Address a;
  std::string_view rest(url);
  if (StartsWith(ToLower(rest.substr(0, 6)), "wss://")) {
    a.secure = true;
    rest.remove_prefix(6);
  } else if (StartsWith(ToLower(rest.substr(0, 5)), "ws://")) {
    rest.remove_prefix(5);
  } else {
    throw ArgumentError("not a WebSocket address: '" + url + "'");
  }
  const size_t slash = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, slash);
  a.target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  // A request target has to begin with a slash, so "?x=1" becomes "/?x=1".
  if (!a.target.empty() && a.target[0] == '?') a.target.insert(0, "/");
  std::string_view portText;
  // An IPv6 host stands in brackets, because its own colons would otherwise be taken for the start
  // of the port. The brackets are not kept in `host`; DoHandshake puts them back.
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) throw ArgumentError("bad host in '" + url + "'");
    a.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') throw ArgumentError("bad host in '" + url + "'");
      portText = after.substr(1);
    }
  } else {
    const size_t colon = authority.rfind(':');
    a.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
  }
  if (a.host.empty()) throw ArgumentError("no host in '" + url + "'");
  a.port = a.secure ? 443 : 80;
  // An empty port, also the one in "host:", keeps the default of the scheme.
  if (!portText.empty()) {
    unsigned long value = 0;
    for (char c : portText) {
      // Checking `value` before it is multiplied keeps a long row of digits from overflowing:
      // "655360" is refused at its last digit, when `value` is 65536. "70000" passes the loop and
      // is caught by the range check after it.
      if (c < '0' || c > '9' || value > 65535) throw ArgumentError("bad port in '" + url + "'");
      value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value == 0 || value > 65535) throw ArgumentError("bad port in '" + url + "'");
    a.port = static_cast<uint16_t>(value);
  }
  return a;
}

// Runs on the session's strand, except the Post* helpers' jobs, which run on
// the main thread and alone touch `handlers`.
struct WebSocketClient::Impl : std::enable_shared_from_this<WebSocketClient::Impl> {
  Impl(NetContext& n, Handlers h) : net(n), handlers(std::move(h)) {}
  virtual ~Impl() = default;
  virtual void Start(Address address) = 0;
  virtual void Send(std::vector<uint8_t> message) = 0;
  virtual void Close() = 0;

  // Each posted job holds a share of the session, so the handlers still exist when the main thread
  // gets to it, even if the client was dropped.
  void PostOpened() {
    net.PostToMain([self = shared_from_this()] {
      if (self->handlers.opened) self->handlers.opened();
    });
  }
  void PostMessage(std::vector<uint8_t>&& bytes) {
    net.PostToMain([self = shared_from_this(), bytes = std::move(bytes)]() mutable {
      if (self->handlers.message) self->handlers.message(std::move(bytes));
    });
  }
  void PostClosed(std::string reason) {
    net.PostToMain([self = shared_from_this(), reason = std::move(reason)] {
      // Dropping the handlers here ends whatever references they hold.
      Handlers h = std::move(self->handlers);
      // A moved-from std::function may still hold something, so the handlers are emptied
      // explicitly. A job that runs after this one finds them empty and does nothing.
      self->handlers = {};
      if (h.closed) h.closed(reason);
    });
  }

  NetContext& net;
  Handlers handlers;
  // Atomic because the strand writes it while State() may read it on another thread.
  std::atomic<ReadyState> state{ReadyState::Connecting};
};

namespace {

// One connection from name lookup to close. Start, OnResolve, OnConnect, DoHandshake and
// OnHandshake follow each other, with a TLS handshake in between when kSecure; after that DoRead
// repeats itself while writes run beside it. Each completion handler holds a pointer from Self(),
// so the session lives as long as an operation is pending. The steps run on strand_, which runs
// one handler at a time, so the plain flags need no lock.
template <bool kSecure>
class Session final : public WebSocketClient::Impl {
  using Lowest = beast::tcp_stream;
  // The TLS layer is the network library's own stream: the web socket library's
  // wrapper of it declares its tear-down twice, which clang (the fuzz build)
  // rejects as ambiguous.
  using Layer = std::conditional_t<kSecure, ssl::stream<Lowest>, Lowest>;
  using Stream = websocket::stream<Layer>;

 public:
  Session(NetContext& n, WebSocketClient::Handlers h)
      : Impl(n, std::move(h)),
        strand_(asio::make_strand(n.Internal().io)),
        resolver_(strand_),
        tls_(ssl::context::tls_client),
        ws_(MakeStream()) {}

  void Start(WebSocketClient::Address address) override {
    asio::post(strand_, [self = Self(), address = std::move(address)]() mutable {
      self->address_ = std::move(address);
      self->resolver_.async_resolve(
          self->address_.host, std::to_string(self->address_.port),
          asio::bind_executor(self->strand_, [self](const error_code& ec, asio::ip::tcp::resolver::results_type r) {
            self->OnResolve(ec, std::move(r));
          }));
    });
  }

  // Messages may come before the connection is open; they wait in outbox_ until OnHandshake. After
  // Close or the end of the session they are dropped silently.
  void Send(std::vector<uint8_t> message) override {
    asio::post(strand_, [self = Self(), message = std::move(message)]() mutable {
      if (self->ended_ || self->closeRequested_) return;
      self->outbox_.push_back(std::move(message));
      // Beast allows one write at a time. If one is running, its handler goes on to the queued
      // message.
      if (self->opened_ && !self->writing_) self->DoWrite();
    });
  }

  void Close() override {
    asio::post(strand_, [self = Self()] {
      if (self->ended_ || self->closeRequested_) return;
      // The connection steps check this flag as well as their error code, because a step may
      // already have succeeded when Close cuts it short.
      self->closeRequested_ = true;
      if (!self->opened_) {
        // Still connecting: cut it short; the pending step ends the session.
        self->resolver_.cancel();
        error_code ignored;
        beast::get_lowest_layer(self->ws_).socket().close(ignored);
        return;
      }
      self->state = WebSocketClient::ReadyState::Closing;
      // A running write calls DoClose itself once outbox_ is empty, so messages sent before Close
      // go out ahead of the close frame.
      if (!self->writing_) self->DoClose();
    });
  }

 private:
  std::shared_ptr<Session> Self() { return std::static_pointer_cast<Session>(shared_from_this()); }

  Stream MakeStream() {
    if constexpr (kSecure) {
      error_code ignored;
      // The context is set up before the stream is made, because the stream takes its verify mode
      // from it. If the system's certificates cannot be loaded, no chain can be verified and the
      // handshake fails, which reports the problem.
      tls_.set_default_verify_paths(ignored);
      tls_.set_verify_mode(ssl::verify_peer);
      return Stream(strand_, tls_);
    } else {
      return Stream(strand_);
    }
  }

  void OnResolve(const error_code& ec, asio::ip::tcp::resolver::results_type results) {
    // Without an error code the step itself succeeded but Close came first, and the fixed text
    // becomes the reason.
    if (ec || closeRequested_) return End(ec ? ec.message() : "closed while connecting");
    beast::get_lowest_layer(ws_).async_connect(
        results, asio::bind_executor(strand_, [self = Self()](const error_code& e, const asio::ip::tcp::endpoint&) {
          self->OnConnect(e);
        }));
  }

  void OnConnect(const error_code& ec) {
    if (ec || closeRequested_) return End(ec ? ec.message() : "closed while connecting");
    if constexpr (kSecure) {
      auto& tls = ws_.next_layer();
      error_code literal;
      asio::ip::make_address(address_.host, literal);
      // The server name extension carries host names, not IP addresses. It is set before the
      // handshake because the first handshake message carries it.
      if (literal)  // a host name, so send it for virtual hosting
        SSL_ctrl(tls.native_handle(), SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                 const_cast<char*>(address_.host.c_str()));
      // verify_peer alone checks the certificate chain; this also checks that the certificate
      // belongs to the host.
      tls.set_verify_callback(ssl::host_name_verification(address_.host));
      tls.async_handshake(ssl::stream_base::client, asio::bind_executor(strand_, [self = Self()](const error_code& e) {
                            if (e || self->closeRequested_)
                              return self->End(e ? e.message() : "closed while connecting");
                            self->DoHandshake();
                          }));
    } else {
      DoHandshake();
    }
  }

  void DoHandshake() {
    // The WebSocket stream has timeouts of its own, set on the next line. The timer of the TCP
    // stream below is turned off so that the two do not interfere.
    beast::get_lowest_layer(ws_).expires_never();
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
    std::string hostHeader = address_.host.find(':') != std::string::npos ? "[" + address_.host + "]" : address_.host;
    hostHeader += ":" + std::to_string(address_.port);
    ws_.async_handshake(hostHeader, address_.target,
                        asio::bind_executor(strand_, [self = Self()](const error_code& e) { self->OnHandshake(e); }));
  }

  void OnHandshake(const error_code& ec) {
    if (ec || closeRequested_) return End(ec ? ec.message() : "closed while connecting");
    opened_ = true;
    // Outgoing messages are marked as binary. Incoming ones reach the handler as plain bytes,
    // whether the peer marked them as text or binary.
    ws_.binary(true);
    state = WebSocketClient::ReadyState::Open;
    // Posted before the first read starts, so the opened job is queued ahead of the first message.
    PostOpened();
    DoRead();
    // Sends what was queued while connecting. Beast allows a read and a write to be pending
    // together.
    if (!outbox_.empty()) DoWrite();
  }

  // Keeps a read pending while the connection is open. Beast also answers pings and handles the
  // peer's close frame during a read; the close arrives here as an error and ends the session.
  void DoRead() {
    ws_.async_read(buffer_, asio::bind_executor(strand_, [self = Self()](const error_code& ec, size_t) {
                     if (ec) return self->End(ec.message());
                     const auto data = self->buffer_.data();
                     // A flat_buffer holds the message in one piece, so a single pointer and size
                     // cover all of it.
                     const auto* begin = static_cast<const uint8_t*>(data.data());
                     self->PostMessage(std::vector<uint8_t>(begin, begin + data.size()));
                     // Reads append to the buffer, so without this the next message would arrive
                     // joined to this one.
                     self->buffer_.consume(self->buffer_.size());
                     self->DoRead();
                   }));
  }

  // Needs a message in outbox_ and no write running. Send may append meanwhile, because push_back
  // on a deque leaves the front message where it is.
  void DoWrite() {
    writing_ = true;
    ws_.async_write(asio::buffer(outbox_.front()),
                    asio::bind_executor(strand_, [self = Self()](const error_code& ec, size_t) {
                      self->writing_ = false;
                      if (ec) return self->End(ec.message());
                      self->outbox_.pop_front();
                      if (self->ended_) return;
                      if (!self->outbox_.empty()) return self->DoWrite();
                      if (self->closeRequested_) self->DoClose();
                    }));
  }

  void DoClose() {
    ws_.async_close(websocket::close_code::normal, asio::bind_executor(strand_, [self = Self()](const error_code& ec) {
                      self->End(ec ? ec.message() : "closed");
                    }));
  }

  // Ends the session once: closes the socket and tells the main thread.
  void End(const std::string& reason) {
    // A failed read, a failed write and a finished close can each get here for the same
    // connection; the first one sets the reason and the others do nothing.
    if (ended_) return;
    ended_ = true;
    // Set on the strand, so State() may give Closed before the main thread has run the `closed`
    // handler.
    state = WebSocketClient::ReadyState::Closed;
    outbox_.clear();
    error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    PostClosed(reason);
  }

  // Members are initialised in this order, and both resolver_ and ws_ are made from the strand.
  asio::strand<asio::io_context::executor_type> strand_;
  asio::ip::tcp::resolver resolver_;
  ssl::context tls_;  // before ws_: the stream refers to it
  Stream ws_;
  beast::flat_buffer buffer_;
  WebSocketClient::Address address_;
  std::deque<std::vector<uint8_t>> outbox_;
  bool opened_ = false;
  bool writing_ = false;
  bool closeRequested_ = false;
  bool ended_ = false;
};

}  // namespace

WebSocketClient::WebSocketClient(NetContext& net, Handlers handlers) : net_(net), handlers_(std::move(handlers)) {}

// Dropping the client does not end a session that is still open: it ends by a
// Close() or by the peer, and its `closed` handler still runs.
WebSocketClient::~WebSocketClient() = default;

void WebSocketClient::Open(const std::string& url) {
  // impl_ stays set after the session has ended, so one client serves one connection.
  if (impl_) throw ArgumentError("WebSocket client already opened");
  // Parsed before anything else changes: a bad address throws while handlers_ is still in place,
  // and Open can be called again.
  Address address = ParseAddress(url);
  if (address.secure)
    impl_ = std::make_shared<Session<true>>(net_, std::move(handlers_));
  else
    impl_ = std::make_shared<Session<false>>(net_, std::move(handlers_));
  impl_->Start(std::move(address));
}

// Before Open there is no session, and the message is dropped without an error.
void WebSocketClient::SendBinary(std::vector<uint8_t> message) {
  if (impl_) impl_->Send(std::move(message));
}

void WebSocketClient::Close() {
  if (impl_) impl_->Close();
}

WebSocketClient::ReadyState WebSocketClient::State() const {
  // A client that was not opened yet also reports Connecting.
  return impl_ ? impl_->state.load() : ReadyState::Connecting;
}

}  // namespace Engine
