#pragma once
// Counts the completions still to come for an owner whose handlers capture it
// by pointer (servers, proxies on pool threads), so that its destructor can
// wait for the last one to finish before its members go.
//
//   socket->Read(..., [this, token = work_.Start()](...) { ... });  // ends with the handler
//   ~Owner() { Close everything; work_.WaitIdle(); }

#include <condition_variable>
#include <memory>
#include <mutex>

namespace Engine {

class PendingWork {
 public:
  class Token {
   public:
    Token() = default;
    explicit Token(PendingWork* owner) : owner_(owner) {}
    Token(const Token& o) : owner_(o.owner_) {
      if (owner_) owner_->Add(1);
    }
    Token(Token&& o) noexcept : owner_(o.owner_) { o.owner_ = nullptr; }
    Token& operator=(const Token&) = delete;
    Token& operator=(Token&&) = delete;
    ~Token() {
      if (owner_) owner_->Add(-1);
    }

   private:
    PendingWork* owner_ = nullptr;
  };

  // One more completion to wait for, ended when the returned token (and every
  // copy of it) is destroyed.
  Token Start() {
    Add(1);
    return Token(this);
  }

  void WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return count_ == 0; });
  }

 private:
  void Add(int delta) {
    std::lock_guard lock(mutex_);
    count_ += delta;
    if (count_ == 0) idle_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable idle_;
  int count_ = 0;
};

}  // namespace Engine
