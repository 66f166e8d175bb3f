#pragma once
// What the two local servers share: a listener on loopback, the links it has
// accepted, and an orderly stop. A link (a type with a `socket` and a
// `closed` flag) is kept from its accept until it is dropped or the server
// stops; what is read and written over it is the owning server's business.
//
// Threads: completions run on the NetContext's pool threads. `mutex` guards
// the links and the stopped flag, and the owning server's own state with
// them. Start and Stop from one thread; the owner's destructor calls Stop and
// then WaitIdle before its members go, since its handlers capture it.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/base/ref.h"
#include "engine/net/net_context.h"
#include "engine/net/pending_work.h"
#include "engine/net/stream_socket.h"

namespace Quillmere::Servers {

template <typename Link>
class LinkServer {
 public:
  // Runs on a pool thread for each new link, outside the lock.
  using Accepted = std::function<void(const std::shared_ptr<Link>&)>;

  explicit LinkServer(Engine::NetContext& net) : net_(net) {}

  // Listens and accepts until Stop. Throws IOError.
  void Start(const std::string& address, uint16_t port, int backlog, Accepted accepted) {
    accepted_ = std::move(accepted);
    listener_ = Engine::MakeRef<Engine::TcpListener>(net_);
    listener_->Listen(address, port, backlog);
    AcceptNext();
  }

  // Stops accepting and closes every link; `clear` runs under the lock, for
  // the owner's own state. Only the first call does anything.
  void Stop(const std::function<void()>& clear = {}) {
    std::unordered_map<Link*, std::shared_ptr<Link>> links;
    {
      std::lock_guard lock(mutex);
      if (stopped_) return;
      stopped_ = true;
      links.swap(links_);
      if (clear) clear();
    }
    if (listener_) listener_->Close();
    for (auto& [raw, link] : links) link->socket->Close();
  }

  void WaitIdle() { work_.WaitIdle(); }
  uint16_t Port() const { return listener_ ? listener_->LocalPort() : 0; }
  // For a completion handler that captures the owner.
  Engine::PendingWork::Token Work() { return work_.Start(); }

  // The rest under the lock.
  bool stopped() const { return stopped_; }

  // Marks the link closed and forgets it, closing its socket unless `close`
  // is false (the owner closes it after a last write). False when it was
  // closed already.
  bool Drop(Link& link, bool close = true) {
    if (link.closed) return false;
    link.closed = true;
    if (close) link.socket->Close();
    links_.erase(&link);
    return true;
  }

  // The kept link at `raw`, or none.
  std::shared_ptr<Link> Find(Link* raw) const {
    const auto found = links_.find(raw);
    return found == links_.end() ? nullptr : found->second;
  }

  std::mutex mutex;

 private:
  void AcceptNext() {
    listener_->Accept(
        Engine::CompletionThread::Pool,
        [this, token = work_.Start()](const Engine::NetResult& r, const Engine::Ref<Engine::StreamSocket>& socket) {
          if (!r.Ok()) return;  // closed listener
          auto link = std::make_shared<Link>();
          link->socket = socket;
          {
            std::lock_guard lock(mutex);
            if (stopped_) {
              socket->Close();
              return;
            }
            links_[link.get()] = link;
          }
          accepted_(link);
          AcceptNext();
        });
  }

  Engine::NetContext& net_;
  Engine::Ref<Engine::TcpListener> listener_;
  Accepted accepted_;
  std::unordered_map<Link*, std::shared_ptr<Link>> links_;
  bool stopped_ = false;
  Engine::PendingWork work_;
};

}  // namespace Quillmere::Servers
