#pragma once
// A small game server for local play and tests: it speaks the link's
// handshake (new sessions and resumptions), keeps each session's counters,
// ciphers and history of sent ciphertext across reconnects, and echoes the
// client's stream back. Loopback use only.
//
// Threads: its sockets complete on the NetContext's pool threads; one lock
// guards all session state, so several pool threads are fine. Start and Stop
// from one thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/base/ref.h"
#include "engine/net/net_context.h"
#include "engine/net/pending_work.h"
#include "engine/net/stream_socket.h"

namespace Quillmere::Servers {

class GameServer {
 public:
  struct Options {
    std::string address = "127.0.0.1";
    uint16_t port = 0;        // 0 picks a free port
    int historySize = 65536;  // sent ciphertext kept for resumption
  };

  // What happened so far; for tests and the log.
  struct Counters {
    std::atomic<int> sessions{0};
    std::atomic<int> resumed{0};
    std::atomic<int> refused{0};
    std::atomic<int64_t> echoed{0};
  };

  GameServer(Engine::NetContext& net, Options options);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Listens and starts accepting. Throws IOError.
  void Start();
  void Stop();
  uint16_t Port() const;
  const Counters& Stats() const { return counters_; }

  struct Session;
  struct Link;

 private:
  void AcceptNext();
  void ReadNext(const std::shared_ptr<Link>& link);
  void OnBytes(const std::shared_ptr<Link>& link, const std::vector<uint8_t>& bytes);
  void OnHandshake(const std::shared_ptr<Link>& link, const std::string& text);
  void NewSession(const std::shared_ptr<Link>& link, const std::string& text);
  void Resume(const std::shared_ptr<Link>& link, const std::string& text);
  void Stream(Session& session, const std::vector<uint8_t>& cipher);
  void Reply(const std::shared_ptr<Link>& link, const std::string& text);
  void Drop(const std::shared_ptr<Link>& link);

  Engine::NetContext& net_;
  Options options_;
  Engine::Ref<Engine::TcpListener> listener_;
  std::mutex mutex_;
  std::unordered_map<uint64_t, std::shared_ptr<Session>> sessions_;
  std::unordered_map<Link*, std::shared_ptr<Link>> links_;
  uint64_t nextSession_ = 0;
  bool stopped_ = false;
  Counters counters_;
  Engine::PendingWork work_;
};

}  // namespace Quillmere::Servers
