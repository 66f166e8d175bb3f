#pragma once
// The game-server connection over TCP. Reads come in chunks of at most 8192
// bytes; a frame delivers every chunk that has arrived, up to a bound. The
// object is idle after construction, after Disconnect and after any failure,
// and can be connected again any number of times.
//
// Threads: main thread; the socket's completions arrive as main-thread jobs of
// the NetContext. Completions of a connection that a later Connect replaced
// are dropped; the end of the latest one is reported even after Disconnect,
// and a connect that succeeds after Disconnect is reported as a failure.

#include <optional>

#include "engine/net/net_context.h"
#include "engine/net/net_types.h"
#include "engine/net/stream_socket.h"
#include "runtime/network/connection.h"

namespace Fenwrit::Network {

class TcpConnection : public IConnection {
 public:
  static constexpr size_t kReadChunk = 8192;
  static constexpr int kSocketBuffer = 8192;
  static constexpr int kTimeoutMs = 100;
  // Chunks taken per completion, so one frame sees up to 128 KiB.
  static constexpr size_t kChunksPerFrame = 16;

  static void Describe(Engine::Class<TcpConnection, IConnection>& type);

  // On the running Application's socket layer.
  TcpConnection();
  explicit TcpConnection(Engine::NetContext& net);
  ~TcpConnection() override;

  bool Connected() const override;
  // Throws ArgumentError for a port outside 0 to 65535.
  bool Connect(const std::string& host, int port) override;
  void Disconnect() override;
  void Abandon() override;
  bool Send(const std::vector<uint8_t>& data) override;
  bool SendOwned(std::vector<uint8_t>&& data) override;

  // All addresses of `host`; the first IPv6 one when there is one, else the
  // first. None when the host has no address; throws IOError when it cannot be
  // resolved.
  static std::optional<Engine::IpAddress> GetIPAddress(const std::string& host);

 private:
  void OnConnect(uint64_t generation, const Engine::NetResult& result);
  void ReadNext(uint64_t generation);
  void OnRead(uint64_t generation, const Engine::NetResult& result, std::vector<std::vector<uint8_t>>&& chunks);
  void OnWrite(uint64_t generation, const Engine::NetResult& result);
  // Reports failure of the latest connection; its own handler closes it.
  void Fail() { ConnectCompleted.Raise(false); }

  Engine::NetContext& net_;
  Engine::Ref<Engine::StreamSocket> client_;
  bool open_ = false;        // the latest connect succeeded and nothing ended it
  uint64_t generation_ = 0;  // of the latest Connect; completions carry theirs
  Engine::ScopedConnection closeOnFailure_;
};

}  // namespace Fenwrit::Network
