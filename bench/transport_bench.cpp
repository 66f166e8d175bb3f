// Bytes through Transport and TcpConnection on loopback against the same bytes
// over a bare socket, with the same socket buffers, the same chunking and the
// same RC4 work each way. Both send 1 MiB in 16 KiB pieces to an echo peer and
// wait until all of it has come back; completions run on the main thread.
//
// The peer keeps the platform's buffer sizes, as a server would. Had it the
// client's 8 KiB as well, both paths would stall on loopback: its segments
// are far larger than such a window, and the sender then waits for timers
// rather than for acknowledgements.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "bench/bench_ratios.h"
#include "engine/base/dispatch.h"
#include "engine/base/log.h"
#include "engine/net/net_context.h"
#include "engine/net/pending_work.h"
#include "engine/net/stream_socket.h"
#include "engine/reflect/class.h"
#include "runtime/network/rc4.h"
#include "runtime/network/tcp_connection.h"
#include "runtime/network/transport.h"

namespace {

constexpr size_t kTotal = size_t{1} << 20;
constexpr size_t kPiece = 16384;
const std::vector<uint8_t> kKey(32, 0x33);

// Echoes every connection's bytes back, on the pool threads.
class EchoPeer {
 public:
  explicit EchoPeer(Engine::NetContext& net) : net_(net), listener_(Engine::MakeRef<Engine::TcpListener>(net)) {
    listener_->Listen("127.0.0.1", 0, 16);
    AcceptNext();
  }
  ~EchoPeer() {
    listener_->Close();
    {
      std::lock_guard lock(mutex_);
      for (auto& s : sockets_) s->Close();
    }
    work_.WaitIdle();
  }
  uint16_t Port() const { return listener_->LocalPort(); }

 private:
  void AcceptNext() {
    listener_->Accept(Engine::CompletionThread::Pool,
                      [this, t = work_.Start()](const Engine::NetResult& r, Engine::Ref<Engine::StreamSocket> s) {
                        if (!r.Ok()) return;
                        s->Configure({0, 0, 100, true});
                        {
                          std::lock_guard lock(mutex_);
                          sockets_.push_back(s);
                        }
                        Echo(s);
                        AcceptNext();
                      });
  }
  void Echo(const Engine::Ref<Engine::StreamSocket>& s) {
    s->Read(8192, 16,
            [this, s, t = work_.Start()](const Engine::NetResult& r, std::vector<std::vector<uint8_t>>&& chunks) {
              for (auto& c : chunks) s->Write(std::move(c), [](const Engine::NetResult&) {});
              if (r.Ok()) Echo(s);
            });
  }

  Engine::NetContext& net_;
  Engine::Ref<Engine::TcpListener> listener_;
  std::mutex mutex_;
  std::vector<Engine::Ref<Engine::StreamSocket>> sockets_;
  Engine::PendingWork work_;
};

// The session layer's cipher work without its handshake: RC4 each way.
class CipherOnly : public Fenwrit::Network::IReuseProtocol {
 public:
  static void Describe(Engine::Class<CipherOnly, Fenwrit::Network::IReuseProtocol>&) {}
  bool Handshaked() const override { return handshaked_; }
  void OnConnected(bool success, const std::string&) override {
    handshaked_ = success;
    if (success) HandshakeCompleted.Raise();
  }
  std::vector<uint8_t> ProcessSendData(const std::vector<uint8_t>& data) override { return encode_.XORKeyStream(data); }
  std::optional<std::vector<uint8_t>> ProcessRecvData(const std::vector<uint8_t>& data) override {
    return decode_.XORKeyStream(data);
  }

 private:
  bool handshaked_ = false;
  Fenwrit::Crypto::RC4 encode_{kKey}, decode_{kKey};
};

struct World {
  Engine::MainThreadQueue queue;
  Engine::NetContext net{queue, 2};
  EchoPeer peer{net};

  template <typename Done>
  void Pump(Done done) {
    while (!done()) {
      if (queue.RunPending() == 0) net.WaitForMainWork(std::chrono::milliseconds(5));
    }
  }
};

World& TheWorld() {
  static World world;
  return world;
}

void ThroughTransport(benchmark::State& state) {
  World& w = TheWorld();
  const std::vector<uint8_t> piece(kPiece, 7);
  for (auto _ : state) {
    auto connection = Engine::New<Fenwrit::Network::TcpConnection>(w.net);
    auto transport = Engine::New<Fenwrit::Network::Transport>(connection, Engine::New<CipherOnly>());
    size_t back = 0;
    bool up = false;
    transport->ConnectCompleted.Add([&](bool ok) { up = ok; });
    transport->ReadCompleted.Add([&](const std::vector<uint8_t>& b) { back += b.size(); });
    transport->Connect("127.0.0.1", w.peer.Port(), "bench");
    w.Pump([&] { return up; });
    for (size_t sent = 0; sent < kTotal; sent += kPiece) transport->Send(piece);
    w.Pump([&] { return back >= kTotal; });
    transport->Close();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}

void OverBareSocket(benchmark::State& state) {
  World& w = TheWorld();
  const std::vector<uint8_t> piece(kPiece, 7);
  for (auto _ : state) {
    Fenwrit::Crypto::RC4 encode(kKey), decode(kKey);
    auto socket = Engine::MakeRef<Engine::StreamSocket>(w.net, Engine::CompletionThread::Main);
    socket->Open({"127.0.0.1", false}, {8192, 8192, 100, true});
    bool up = false;
    socket->Connect({"127.0.0.1", false}, w.peer.Port(), [&](const Engine::NetResult& r) { up = r.Ok(); });
    w.Pump([&] { return up; });
    size_t back = 0;
    std::function<void()> readNext = [&] {
      socket->Read(8192, 16, [&](const Engine::NetResult& r, std::vector<std::vector<uint8_t>>&& chunks) {
        for (auto& c : chunks) back += decode.XORKeyStream(c).size();
        if (r.Ok() && back < kTotal) readNext();
      });
    };
    readNext();
    for (size_t sent = 0; sent < kTotal; sent += kPiece)
      socket->Write(encode.XORKeyStream(piece), [](const Engine::NetResult&) {});
    w.Pump([&] { return back >= kTotal; });
    socket->Close();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}

BENCHMARK(ThroughTransport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OverBareSocket)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Each closed connection logs its cancelled read; a thousand such lines would bury the ratio.
  Engine::Log::SetEnabled(false);
  return Bench::RunAndCompare(argc, argv, {{"Transport / bare socket", "ThroughTransport", "OverBareSocket", 1.5}});
}
