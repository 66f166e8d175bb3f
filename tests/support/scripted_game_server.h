#pragma once
// A game server that answers each connection's handshake from a script: it
// reads one handshake frame, writes the answers `answer` gives for the request
// text, one write each, and then only records what else the client sends on
// that socket and whether the client closed it.
// Completions run on the NetContext's pool threads under one lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/net/net_context.h"
#include "engine/net/pending_work.h"
#include "engine/net/stream_socket.h"

namespace Tests {

class ScriptedGameServer {
 public:
  using Bytes = std::vector<uint8_t>;
  using Answer = std::function<std::vector<Bytes>(const std::string& request)>;
  struct Connection {
    std::string request;
    Bytes after;  // what the client wrote after its handshake request
    bool ended = false;
  };

  ScriptedGameServer(Engine::NetContext& net, Answer answer) : net_(net), answer_(std::move(answer)) {
    listener_ = Engine::MakeRef<Engine::TcpListener>(net_);
    listener_->Listen("127.0.0.1", 0, 8);
    AcceptNext();
  }
  ~ScriptedGameServer() {
    listener_->Close();
    {
      std::lock_guard lock(mutex_);
      for (auto& link : links_) link->socket->Close();
    }
    work_.WaitIdle();
  }
  uint16_t Port() const { return listener_->LocalPort(); }
  std::vector<Connection> Connections() {
    std::lock_guard lock(mutex_);
    std::vector<Connection> out;
    for (auto& link : links_) out.push_back(link->seen);
    return out;
  }

 private:
  struct Link {
    Engine::Ref<Engine::StreamSocket> socket;
    Bytes pending;
    bool answered = false;
    Connection seen;
  };

  void AcceptNext() {
    listener_->Accept(
        Engine::CompletionThread::Pool,
        [this, token = work_.Start()](const Engine::NetResult& r, const Engine::Ref<Engine::StreamSocket>& socket) {
          if (!r.Ok()) return;
          auto link = std::make_shared<Link>();
          link->socket = socket;
          {
            std::lock_guard lock(mutex_);
            links_.push_back(link);
          }
          ReadNext(link);
          AcceptNext();
        });
  }

  void ReadNext(const std::shared_ptr<Link>& link) {
    link->socket->Read(
        8192, 16, [this, link, token = work_.Start()](const Engine::NetResult& r, std::vector<Bytes>&& chunks) {
          std::lock_guard lock(mutex_);
          for (const Bytes& chunk : chunks) {
            if (link->answered) {
              link->seen.after.insert(link->seen.after.end(), chunk.begin(), chunk.end());
              continue;
            }
            link->pending.insert(link->pending.end(), chunk.begin(), chunk.end());
            if (link->pending.size() < 2) continue;
            const size_t n = size_t{link->pending[0]} << 8 | link->pending[1];
            if (link->pending.size() < n + 2) continue;
            link->seen.request.assign(link->pending.begin() + 2, link->pending.begin() + 2 + static_cast<long>(n));
            link->seen.after.assign(link->pending.begin() + 2 + static_cast<long>(n), link->pending.end());
            link->answered = true;
            for (Bytes& write : answer_(link->seen.request)) link->socket->Write(std::move(write), nullptr);
          }
          if (!r.Ok()) {
            link->seen.ended = true;
            return;
          }
          ReadNext(link);
        });
  }

  Engine::NetContext& net_;
  Answer answer_;
  Engine::Ref<Engine::TcpListener> listener_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<Link>> links_;
  Engine::PendingWork work_;  // last: waited for before the rest goes
};

}  // namespace Tests
