#pragma once
// One TCP stream socket over the platform's asynchronous I/O.
//
// Threads: every method may be called from any thread; operations on one
// socket run in the order of the calls. Completions run where the socket's
// `CompletionThread` says: on a pool thread of the NetContext (never two of
// one socket at once), or as jobs on the main thread. A completion holds a
// reference on the socket, so the socket lives until its last one has run.
//
// Ownership: counted. Close() ends the stream; pending reads and writes then
// complete with `Aborted`.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/ref.h"
#include "engine/net/net_context.h"
#include "engine/net/net_types.h"

namespace Engine {

enum class CompletionThread { Pool, Main };

class StreamSocket : public RefCounted {
 public:
  struct Options {
    int sendBuffer = 0;     // bytes; 0 keeps the platform's size
    int receiveBuffer = 0;  // bytes; 0 keeps the platform's size
    int timeoutMs = 0;      // send and receive time-outs of blocking calls; 0 keeps none
    bool noDelay = false;   // send small writes at once
  };

  using DoneHandler = std::function<void(const NetResult&)>;
  // One or more chunks of at most the chunk size each, in stream order; an
  // empty list comes only with a result that is not Ok.
  using ReadHandler = std::function<void(const NetResult&, std::vector<std::vector<uint8_t>>&& chunks)>;

  StreamSocket(NetContext& net, CompletionThread thread);
  ~StreamSocket() override;

  // Creates the platform socket for the family of `family`, then Configure.
  // Throws IOError.
  void Open(const IpAddress& family, const Options& options);

  // Sets the options on an open socket (an accepted one, say). Call it before
  // the first operation.
  void Configure(const Options& options);

  void Connect(const IpAddress& address, uint16_t port, DoneHandler done);

  // Waits for at least one byte, then also takes, without waiting, whatever
  // else has already arrived, up to `maxChunks` chunks of `chunkSize` bytes.
  // A read that ends the stream reports `Closed` after any chunks it carries.
  void Read(size_t chunkSize, size_t maxChunks, ReadHandler done);

  // Queues all of `bytes`; writes leave whole and in call order.
  void Write(std::vector<uint8_t> bytes, DoneHandler done);

  void Close();

  // False after Close and before Open.
  bool IsOpen() const;

  struct Impl;
  // For the listener, which hands out accepted sockets.
  Impl& Internal() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// A listening TCP socket. Accept completions run on pool threads.
class TcpListener : public RefCounted {
 public:
  using AcceptHandler = std::function<void(const NetResult&, Ref<StreamSocket> accepted)>;

  explicit TcpListener(NetContext& net);
  ~TcpListener() override;

  // Binds `address` ("0.0.0.0", "127.0.0.1", "::1") at `port` (0 picks a free
  // one) and listens with `backlog`. Throws IOError.
  void Listen(const std::string& address, uint16_t port, int backlog);

  uint16_t LocalPort() const;

  // One accept; the accepted socket completes on `acceptedThread`. After
  // Close, a pending accept reports `Aborted`.
  void Accept(CompletionThread acceptedThread, AcceptHandler done);

  void Close();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
