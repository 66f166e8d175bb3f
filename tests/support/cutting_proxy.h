/*
 * Relays TCP connections between a client and a local target and closes them after a planned
 * number of bytes. A chain of accepts makes a Pair for each connection, connects it to the target
 * and starts one Relay for each direction; each Relay reads, forwards and asks for the next read.
 * The plan, the target and the swallow limit are taken at accept time, so the setters leave
 * running connections as they are. Pending completions hold a token of `work_`, which the
 * destructor waits for.
 */
#pragma once
// A loopback TCP proxy that cuts the link on purpose. Each accepted
// connection is relayed to the target port; `NextCut` gives the number of
// bytes (both directions together) after which that connection is cut, or
// none to leave it whole. With `swallowAfter` set, client bytes beyond that
// count are counted but never forwarded, so the server falls behind.
// `SetTarget` sends later connections to another port.
// Completions run on the NetContext's pool threads under one lock.

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/net/net_context.h"
#include "engine/net/pending_work.h"
#include "engine/net/stream_socket.h"

namespace Tests {

class CuttingProxy {
 public:
  using CutPlan = std::function<std::optional<size_t>()>;

  CuttingProxy(Engine::NetContext& net, uint16_t targetPort, CutPlan plan)
      : net_(net), targetPort_(targetPort), plan_(std::move(plan)) {
    listener_ = Engine::MakeRef<Engine::TcpListener>(net_);
    // Port 0 lets the system pick a free port, which Port() then reports.
    listener_->Listen("127.0.0.1", 0, 64);
    AcceptNext();
  }
  ~CuttingProxy() {
    Stop();
    // The completions capture `this`, so the members must outlive the last of them.
    work_.WaitIdle();
  }

  uint16_t Port() const { return listener_->LocalPort(); }
  int Cuts() const { return cuts_; }
  void SetPlan(CutPlan plan) {
    std::lock_guard lock(mutex_);
    plan_ = std::move(plan);
  }
  void SetTarget(uint16_t port) {
    std::lock_guard lock(mutex_);
    targetPort_ = port;
  }
  void SetSwallowAfter(std::optional<size_t> bytes) {
    std::lock_guard lock(mutex_);
    swallowAfter_ = bytes;
  }

  void Stop() {
    std::vector<std::shared_ptr<Pair>> pairs;
    {
      std::lock_guard lock(mutex_);
      if (stopped_) return;
      stopped_ = true;
      // The pairs are taken out under the lock but closed after it is released, since the
      // completions need the same lock. These closes bypass Cut and do not raise Cuts().
      pairs.swap(pairs_);
    }
    listener_->Close();
    for (auto& p : pairs) {
      p->client->Close();
      if (p->server) p->server->Close();
    }
  }

 private:
  struct Pair {
    Engine::Ref<Engine::StreamSocket> client, server;
    size_t budget = std::numeric_limits<size_t>::max();
    // Advances only while `swallowAfter` is set.
    size_t fromClient = 0;
    std::optional<size_t> swallowAfter;
    bool closed = false;
  };

  void AcceptNext() {
    listener_->Accept(
        Engine::CompletionThread::Pool,
        [this, token = work_.Start()](const Engine::NetResult& r, const Engine::Ref<Engine::StreamSocket>& client) {
          // A failed accept ends the chain, because only the last line of this completion asks for
          // the next connection.
          if (!r.Ok()) return;
          auto pair = std::make_shared<Pair>();
          pair->client = client;
          uint16_t target = 0;
          {
            std::lock_guard lock(mutex_);
            if (stopped_) {
              client->Close();
              return;
            }
            // The plan runs once for each accepted connection, with `mutex_` held, so it must not
            // call the proxy's setters or Stop, which lock it again. An empty plan or no value
            // keeps the budget at its maximum.
            if (std::optional<size_t> cut = plan_ ? plan_() : std::nullopt) pair->budget = *cut;
            pair->swallowAfter = swallowAfter_;
            target = targetPort_;
            pairs_.push_back(pair);
          }
          pair->server = Engine::MakeRef<Engine::StreamSocket>(net_, Engine::CompletionThread::Pool);
          pair->server->Open({"127.0.0.1", false}, {0, 0, 0, true});
          pair->server->Connect({"127.0.0.1", false}, target,
                                [this, pair, token = work_.Start()](const Engine::NetResult& c) {
                                  if (!c.Ok()) {
                                    std::lock_guard lock(mutex_);
                                    // An unreachable target closes the client too, but does not
                                    // count as a cut.
                                    Cut(*pair, false);
                                    return;
                                  }
                                  Relay(pair, true);
                                  Relay(pair, false);
                                });
          AcceptNext();
        });
  }

  // The caller must hold `mutex_`. Both directions share `closed`, so a connection is closed here
  // and counted at most once.
  void Cut(Pair& pair, bool counted) {
    if (pair.closed) return;
    pair.closed = true;
    if (counted) ++cuts_;
    pair.client->Close();
    pair.server->Close();
  }

  void Relay(const std::shared_ptr<Pair>& pair, bool fromClient) {
    Engine::StreamSocket& from = fromClient ? *pair->client : *pair->server;
    from.Read(8192, 16,
              [this, pair, fromClient, token = work_.Start()](const Engine::NetResult& r,
                                                              std::vector<std::vector<uint8_t>>&& chunks) {
                std::lock_guard lock(mutex_);
                for (std::vector<uint8_t>& chunk : chunks) {
                  if (pair->closed) return;
                  // Both directions draw on one budget: with 100 bytes, 80 from the client leave
                  // 20, so a server chunk of 50 is trimmed to 20 and the link is cut. A budget of
                  // 0 cuts at the first chunk and forwards nothing.
                  size_t take = std::min(chunk.size(), pair->budget);
                  pair->budget -= take;
                  chunk.resize(take);
                  if (fromClient && pair->swallowAfter) {
                    const size_t before = pair->fromClient;
                    pair->fromClient += take;
                    // With a limit of 16 and 10 bytes already seen, a chunk of 10 keeps 6 and
                    // later ones keep none. Swallowed bytes have still used up the budget.
                    const size_t keep =
                        before >= *pair->swallowAfter ? 0 : std::min(take, *pair->swallowAfter - before);
                    chunk.resize(keep);
                  }
                  if (!chunk.empty()) (fromClient ? pair->server : pair->client)->Write(std::move(chunk), nullptr);
                  if (pair->budget == 0) return Cut(*pair, true);
                }
                if (pair->closed) return;
                // Tested after the loop, so chunks delivered together with an end or an error are
                // written on first.
                if (!r.Ok()) return Cut(*pair, false);
                // The next read takes its token while this completion still holds its own, so
                // `work_` does not look idle in between.
                Relay(pair, fromClient);
              });
  }

  Engine::NetContext& net_;
  uint16_t targetPort_;
  std::mutex mutex_;
  CutPlan plan_;
  std::optional<size_t> swallowAfter_;
  Engine::Ref<Engine::TcpListener> listener_;
  std::vector<std::shared_ptr<Pair>> pairs_;
  std::atomic<int> cuts_{0};
  bool stopped_ = false;
  Engine::PendingWork work_;
};

}  // namespace Tests
