#pragma once
// Intrusive reference counting for plain objects (assets, transports, pools,
// tweens, requests). Counts are atomic so that a completion on a pool thread
// may hold a reference; everything else about such objects stays on the main
// thread unless its class says otherwise.

#include <atomic>
#include <cstdint>
#include <utility>

namespace Engine {

class RefCounted {
 public:
  RefCounted() = default;
  // Counts belong to the object, never to its value: a copy starts at zero.
  RefCounted(const RefCounted&) : count_(0) {}
  RefCounted& operator=(const RefCounted&) { return *this; }  // NOLINT(bugprone-unhandled-self-assignment)
  virtual ~RefCounted() = default;

  void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
  void ReleaseRef() const {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  uint32_t RefCount() const { return count_.load(std::memory_order_relaxed); }

 private:
  mutable std::atomic<uint32_t> count_{0};
};

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  Ref(T* p) : p_(p) {     // NOLINT(google-explicit-constructor)
    if (p_) p_->AddRef();
  }
  Ref(const Ref& o) : Ref(o.p_) {}  // NOLINT(clang-analyzer-cplusplus.NewDelete)
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <typename U>
  Ref(const Ref<U>& o) : Ref(o.Get()) {}  // NOLINT(google-explicit-constructor)
  template <typename U>
  Ref(Ref<U>&& o) noexcept : p_(o.Detach()) {}  // NOLINT(google-explicit-constructor)
  ~Ref() {
    if (p_) p_->ReleaseRef();  // NOLINT(clang-analyzer-cplusplus.NewDelete,clang-analyzer-core.uninitialized.Branch)
  }
  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  // The analyzer cannot follow intrusive counts and reports uses after a
  // release that never freed the object.
  T* Get() const { return p_; }         // NOLINT(clang-analyzer-cplusplus.NewDelete)
  T* operator->() const { return p_; }  // NOLINT(clang-analyzer-cplusplus.NewDelete)
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T* Detach() { return std::exchange(p_, nullptr); }
  void Reset() { Ref().Swap(*this); }
  void Swap(Ref& o) noexcept { std::swap(p_, o.p_); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

template <typename T, typename... Args>
Ref<T> MakeRef(Args&&... args) {
  return Ref<T>(new T(std::forward<Args>(args)...));
}

}  // namespace Engine
