/*
 * Connects, reads, writes, accepts and closes are posted to a strand, one per socket or listener,
 * where the platform call starts and its handler comes back, so the socket and the write queue
 * need no lock. A platform error passes through ToResult, and Deliver then calls the user's
 * handler in the strand or posts it to the main thread. Accept results skip Deliver and are handed
 * out in the listener's strand. Posted work holds a Ref to its owner. Open, Configure and Listen
 * act at once in the caller's thread, so they belong before the first posted operation.
 */
#include "engine/net/stream_socket.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>

#include <atomic>
#include <deque>
#include <utility>

#include "engine/base/error.h"
#include "engine/net/net_context_impl.h"

namespace Engine {

namespace asio = boost::asio;
using boost::system::error_code;
using Strand = asio::strand<asio::io_context::executor_type>;

namespace {

// An operation pending at Close ends with operation_aborted, and one started after it with
// bad_descriptor; both count as Aborted.
NetResult ToResult(const error_code& ec) {
  if (!ec) return {};
  if (ec == asio::error::eof) return {NetResult::Status::Closed, ec.message()};
  if (ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor)
    return {NetResult::Status::Aborted, ec.message()};
  return {NetResult::Status::Failed, ec.message()};
}

// Splits milliseconds into the two timeval fields: 1500 becomes 1 s and 500000 us.
void SetTimeout(int fd, int option, int ms) {
  timeval tv{};
  tv.tv_sec = ms / 1000;
  tv.tv_usec = (ms % 1000) * 1000;
  ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

}  // namespace

struct StreamSocket::Impl {
  Impl(NetContext& n, CompletionThread t)
      : net(n), thread(t), strand(asio::make_strand(n.Internal().io)), socket(strand) {}

  // The bytes live here until the write completes, because asio::buffer only points at them. A
  // deque keeps the front element in place while others are added at the back.
  struct PendingWrite {
    std::vector<uint8_t> bytes;
    DoneHandler done;
  };

  NetContext& net;
  CompletionThread thread;
  Strand strand;
  asio::ip::tcp::socket socket;
  std::atomic<bool> open{false};
  // Strand only:
  std::deque<PendingWrite> writes;
  // True while the front of the queue is being sent; Write then only appends.
  bool writing = false;
  // A pending read fills this buffer, so it must keep its size until that read's handler has run.
  std::vector<uint8_t> readBuffer;

  // In the strand: runs `fn` now (pool completions) or posts it to the main thread.
  template <typename F>
  void Deliver(Ref<StreamSocket> self, F&& fn) {
    if (thread == CompletionThread::Pool) {
      fn();
    } else {
      // The job takes the reference along, so the socket outlives a completion still waiting in
      // the main queue.
      net.PostToMain([self = std::move(self), fn = std::forward<F>(fn)]() mutable { fn(); });
    }
  }

  // Sends the front entry and calls itself again from the completion until the queue is empty. One
  // async_write at a time is needed because it may take several partial sends, and a second one
  // would mix its bytes in between.
  void StartWrite(Ref<StreamSocket> self) {
    if (writes.empty()) {
      writing = false;
      return;
    }
    writing = true;
    asio::async_write(socket, asio::buffer(writes.front().bytes),
                      asio::bind_executor(strand, [self](const error_code& ec, size_t) mutable {
                        Impl& im = *self->impl_;
                        // Moved out first, since pop_front destroys the entry.
                        DoneHandler done = std::move(im.writes.front().done);
                        im.writes.pop_front();
                        // A write may have an empty handler; its result is then dropped.
                        if (done) {
                          NetResult r = ToResult(ec);
                          im.Deliver(self, [done = std::move(done), r = std::move(r)] { done(r); });
                        }
                        // The queue goes on after a failure too, so each remaining write is tried
                        // and reports its own result.
                        im.StartWrite(std::move(self));
                      }));
  }
};

StreamSocket::StreamSocket(NetContext& net, CompletionThread thread) : impl_(std::make_unique<Impl>(net, thread)) {}

// Posted operations hold a reference, so none is left by now and the socket can be closed without
// the strand.
StreamSocket::~StreamSocket() {
  error_code ignored;
  impl_->socket.close(ignored);
}

void StreamSocket::Open(const IpAddress& family, const Options& options) {
  error_code ec;
  impl_->socket.open(family.v6 ? asio::ip::tcp::v6() : asio::ip::tcp::v4(), ec);
  if (ec) throw IOError("cannot open a socket: " + ec.message());
  Configure(options);
  // Set last, so a throw above leaves IsOpen false.
  impl_->open = true;
}

// Option errors land in ec and are ignored: a refused buffer size leaves the socket usable with
// the platform's value.
void StreamSocket::Configure(const Options& options) {
  error_code ec;
  auto& s = impl_->socket;
  if (options.sendBuffer > 0) s.set_option(asio::socket_base::send_buffer_size(options.sendBuffer), ec);
  if (options.receiveBuffer > 0) s.set_option(asio::socket_base::receive_buffer_size(options.receiveBuffer), ec);
  if (options.noDelay) s.set_option(asio::ip::tcp::no_delay(true), ec);
  if (options.timeoutMs > 0) {
    SetTimeout(s.native_handle(), SO_SNDTIMEO, options.timeoutMs);
    SetTimeout(s.native_handle(), SO_RCVTIMEO, options.timeoutMs);
  }
  // Only the synchronous reads that drain what has arrived use this; the
  // asynchronous operations are unaffected.
  s.non_blocking(true, ec);
}

void StreamSocket::Connect(const IpAddress& address, uint16_t port, DoneHandler done) {
  Ref<StreamSocket> self(this);
  asio::post(impl_->strand, [self, address, port, done = std::move(done)]() mutable {
    Impl& im = *self->impl_;
    error_code ec;
    const asio::ip::address a = asio::ip::make_address(address.text, ec);
    if (ec) {
      // A malformed address is reported through the handler, not thrown, as the caller has already
      // returned from Connect.
      NetResult r{NetResult::Status::Failed, "bad address '" + address.text + "'"};
      im.Deliver(self, [done = std::move(done), r = std::move(r)] { done(r); });
      return;
    }
    im.socket.async_connect(asio::ip::tcp::endpoint(a, port),
                            asio::bind_executor(im.strand, [self, done = std::move(done)](const error_code& e) mutable {
                              NetResult r = ToResult(e);
                              self->impl_->Deliver(self, [done = std::move(done), r = std::move(r)] { done(r); });
                            }));
  });
}

// With chunkSize 4096, maxChunks 4 and 10000 bytes waiting, the asynchronous read takes 4096, the
// loop takes 4096 and 1808, and the next read_some would block and ends it: three chunks. The
// first chunk is taken before maxChunks is tested, so even 0 delivers one.
void StreamSocket::Read(size_t chunkSize, size_t maxChunks, ReadHandler done) {
  Ref<StreamSocket> self(this);
  asio::post(impl_->strand, [self, chunkSize, maxChunks, done = std::move(done)]() mutable {
    Impl& im = *self->impl_;
    if (im.readBuffer.size() != chunkSize) im.readBuffer.assign(chunkSize, 0);
    im.socket.async_read_some(
        asio::buffer(im.readBuffer),
        asio::bind_executor(
            im.strand, [self, chunkSize, maxChunks, done = std::move(done)](const error_code& ec, size_t n) mutable {
              Impl& in = *self->impl_;
              std::vector<std::vector<uint8_t>> chunks;
              NetResult result = ToResult(ec);
              if (!ec) {
                chunks.emplace_back(in.readBuffer.begin(), in.readBuffer.begin() + static_cast<std::ptrdiff_t>(n));
                // Take what else has already arrived, so one frame sees all of it.
                // Non-blocking, or a read with nothing waiting would hold the
                // strand (and every write queued behind it) until more arrives.
                error_code mode;
                in.socket.non_blocking(true, mode);
                while (!mode && chunks.size() < maxChunks) {
                  error_code more;
                  const size_t m = in.socket.read_some(asio::buffer(in.readBuffer), more);
                  if (more == asio::error::would_block || more == asio::error::try_again) break;
                  if (more) {
                    // The chunks read so far are still delivered, together with this end or error.
                    result = ToResult(more);
                    break;
                  }
                  chunks.emplace_back(in.readBuffer.begin(), in.readBuffer.begin() + static_cast<std::ptrdiff_t>(m));
                }
              }
              (void)chunkSize;
              in.Deliver(self, [done = std::move(done), result = std::move(result),
                                chunks = std::move(chunks)]() mutable { done(result, std::move(chunks)); });
            }));
  });
}

void StreamSocket::Write(std::vector<uint8_t> bytes, DoneHandler done) {
  Ref<StreamSocket> self(this);
  asio::post(impl_->strand, [self, bytes = std::move(bytes), done = std::move(done)]() mutable {
    Impl& im = *self->impl_;
    im.writes.push_back({std::move(bytes), std::move(done)});
    if (!im.writing) im.StartWrite(self);
  });
}

// IsOpen turns false at once, while the platform socket closes in the strand after the operations
// posted earlier. The write in progress is aborted, and those queued behind it then fail on the
// closed socket, also as Aborted.
void StreamSocket::Close() {
  impl_->open = false;
  Ref<StreamSocket> self(this);
  asio::post(impl_->strand, [self] {
    error_code ignored;
    self->impl_->socket.close(ignored);
  });
}

bool StreamSocket::IsOpen() const { return impl_->open; }

// ---------------------------------------------------------------------------

struct TcpListener::Impl {
  explicit Impl(NetContext& n) : net(n), strand(asio::make_strand(n.Internal().io)), acceptor(strand) {}
  NetContext& net;
  Strand strand;
  asio::ip::tcp::acceptor acceptor;
  // Atomic, because LocalPort reads it outside the strand.
  std::atomic<uint16_t> port{0};
};

TcpListener::TcpListener(NetContext& net) : impl_(std::make_unique<Impl>(net)) {}

TcpListener::~TcpListener() {
  error_code ignored;
  impl_->acceptor.close(ignored);
}

void TcpListener::Listen(const std::string& address, uint16_t port, int backlog) {
  error_code ec;
  const asio::ip::address a = asio::ip::make_address(address, ec);
  if (ec) throw IOError("bad listen address '" + address + "'");
  const asio::ip::tcp::endpoint endpoint(a, port);
  auto& acc = impl_->acceptor;
  acc.open(endpoint.protocol(), ec);
  // Has to precede bind to take effect; it lets a restarted server bind while old connections on
  // the port linger. Each step runs only if the last one succeeded, so ec keeps the first failure.
  if (!ec) acc.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acc.bind(endpoint, ec);
  if (!ec) acc.listen(backlog, ec);
  if (ec) {
    error_code ignored;
    // Closing lets a later Listen open the acceptor again.
    acc.close(ignored);
    throw IOError("cannot listen on " + address + ":" + std::to_string(port) + ": " + ec.message());
  }
  // Read back from the socket, because port 0 makes the platform choose the number.
  impl_->port = acc.local_endpoint(ec).port();
}

uint16_t TcpListener::LocalPort() const { return impl_->port; }

// Accepts a single connection; the caller calls again for the next. The new socket gets its own
// strand, and acceptedThread governs only its later operations, not this handler.
void TcpListener::Accept(CompletionThread acceptedThread, AcceptHandler done) {
  Ref<TcpListener> self(this);
  asio::post(impl_->strand, [self, acceptedThread, done = std::move(done)]() mutable {
    Ref<StreamSocket> accepted = MakeRef<StreamSocket>(self->impl_->net, acceptedThread);
    auto& target = accepted->Internal().socket;
    self->impl_->acceptor.async_accept(
        target, asio::bind_executor(self->impl_->strand,
                                    [self, accepted, done = std::move(done)](const error_code& ec) mutable {
                                      if (ec) {
                                        done(ToResult(ec), nullptr);
                                        return;
                                      }
                                      error_code ignored;
                                      // An accepted socket never goes through Open, so its
                                      // non-blocking mode and open flag are set here; other
                                      // options are left to Configure.
                                      accepted->Internal().socket.non_blocking(true, ignored);
                                      accepted->Internal().open = true;
                                      done({}, std::move(accepted));
                                    }));
  });
}

void TcpListener::Close() {
  Ref<TcpListener> self(this);
  asio::post(impl_->strand, [self] {
    error_code ignored;
    self->impl_->acceptor.close(ignored);
  });
}

}  // namespace Engine
