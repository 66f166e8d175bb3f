#pragma once
// One multicast event type. Handlers may add or remove handlers, or clear the
// event, while it is raised: a handler added during a raise first runs at the
// next raise, and a removed handler never runs again, not even later in the
// raise that removed it. A handler's exception ends the raise and reaches the
// raiser.
//
// Every handler has a `Connection`. Owners that subscribe keep theirs in a
// `ScopedConnection` (or a component's connection list) so the subscription
// ends with them. A handler may carry an identity (owner, key) so that a
// script can remove "the function it added" by value.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

namespace detail {

class EventCore {
 public:
  struct Identity {
    const void* owner = nullptr;
    const void* key = nullptr;
    bool operator==(const Identity&) const = default;
  };

  virtual ~EventCore() = default;
  virtual bool Disconnect(uint64_t id) = 0;
};

}  // namespace detail

class Connection {
 public:
  Connection() = default;
  Connection(std::weak_ptr<detail::EventCore> core, uint64_t id) : core_(std::move(core)), id_(id) {}

  // Ends the subscription; true when it was still subscribed.
  bool Disconnect() {
    auto core = core_.lock();
    core_.reset();
    return core && core->Disconnect(id_);
  }
  bool Connected() const { return !core_.expired(); }

 private:
  std::weak_ptr<detail::EventCore> core_;
  uint64_t id_ = 0;
};

class ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(Connection c) : c_(std::move(c)) {}  // NOLINT(google-explicit-constructor)
  ScopedConnection(ScopedConnection&&) noexcept = default;
  ScopedConnection& operator=(ScopedConnection&& o) noexcept {
    if (this != &o) {
      c_.Disconnect();
      c_ = std::move(o.c_);
    }
    return *this;
  }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  ~ScopedConnection() { c_.Disconnect(); }
  void Disconnect() { c_.Disconnect(); }

 private:
  Connection c_;
};

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Identity = detail::EventCore::Identity;

  Event() : core_(std::make_shared<Core>()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event() = default;

  Connection Add(Handler handler, Identity identity = {}) {
    Core& c = *core_;
    const uint64_t id = ++c.nextId;
    c.entries.push_back(Entry{id, true, identity, std::move(handler)});
    return Connection(core_, id);
  }

  // Removes the last handler added with this identity; true when one was found.
  bool Remove(Identity identity) {
    auto& entries = core_->entries;
    for (size_t i = entries.size(); i-- > 0;) {
      if (entries[i].alive && entries[i].identity == identity) {
        core_->Kill(i);
        return true;
      }
    }
    return false;
  }

  bool Contains(Identity identity) const {
    for (const Entry& e : core_->entries)
      if (e.alive && e.identity == identity) return true;
    return false;
  }

  void Clear() {
    auto& entries = core_->entries;
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].alive) core_->Kill(i);
  }

  size_t Count() const { return core_->entries.size() - core_->dead; }
  bool Empty() const { return Count() == 0; }

  // Calls each handler in the order of subscription.
  template <typename... CallArgs>
  void Raise(CallArgs&&... args) {
    std::shared_ptr<Core> keep = core_;  // a handler may destroy the event's owner
    Core& c = *keep;
    ++c.raising;
    struct Guard {
      Core& c;
      ~Guard() {
        if (--c.raising == 0 && c.dead != 0) c.Compact();
      }
    } guard{c};
    const size_t n = c.entries.size();
    for (size_t i = 0; i < n; ++i) {
      if (!c.entries[i].alive) continue;
      // Copy out the handler: the entry vector may grow while it runs.
      if (c.entries.size() == n) {
        c.entries[i].handler(args...);
      } else {
        Handler h = c.entries[i].handler;
        h(args...);
      }
    }
  }

 private:
  struct Entry {
    uint64_t id;  // increasing along the vector, so a connection finds its entry by bisection
    bool alive;
    Identity identity;
    Handler handler;
  };

  struct Core final : detail::EventCore {
    std::vector<Entry> entries;
    uint64_t nextId = 0;
    size_t dead = 0;
    int raising = 0;

    // Removal is O(log n); the vector is compacted once half of it is dead, or
    // at the end of a raise, so removing every handler costs O(n log n).
    void Kill(size_t i) {
      entries[i].alive = false;
      ++dead;
      if (raising == 0 && dead * 2 > entries.size()) Compact();
    }
    void Compact() {
      std::vector<Handler> graveyard;  // destroy handlers after the vector is consistent
      size_t w = 0;
      for (size_t r = 0; r < entries.size(); ++r) {
        if (!entries[r].alive) {
          graveyard.push_back(std::move(entries[r].handler));
          continue;
        }
        if (w != r) entries[w] = std::move(entries[r]);
        ++w;
      }
      entries.resize(w);
      dead = 0;
    }
    bool Disconnect(uint64_t id) override {
      size_t lo = 0, hi = entries.size();
      while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (entries[mid].id < id)
          lo = mid + 1;
        else
          hi = mid;
      }
      if (lo == entries.size() || entries[lo].id != id || !entries[lo].alive) return false;
      Kill(lo);
      return true;
    }
  };

  std::shared_ptr<Core> core_;
};

}  // namespace Engine
