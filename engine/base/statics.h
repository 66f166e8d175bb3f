#pragma once
// Per-type static state that one owner holds (the scene's Application). A class
// that needs process-wide state keeps it in `Statics::Get<State>()` instead of
// a static variable, so destroying the owner leaves nothing behind and every
// test starts fresh. Slots are destroyed in the reverse order of creation.

#include <cstddef>
#include <memory>
#include <vector>

namespace Engine {

class Statics {
 public:
  Statics() = default;
  Statics(const Statics&) = delete;
  Statics& operator=(const Statics&) = delete;
  ~Statics();

  // The store in use; none outside an Application's life.
  static Statics* Current() { return current_; }
  static void SetCurrent(Statics* statics) { current_ = statics; }

  // The slot of type T in the current store, default-constructed on first use.
  // A missing store is a programming error: nothing runs outside an Application.
  template <typename T>
  static T& Get() {
    if (!current_) MissingStore();
    return current_->Slot<T>();
  }

  template <typename T>
  T& Slot() {
    const size_t id = IdOf<T>();
    if (id >= slots_.size()) slots_.resize(id + 1);
    if (!slots_[id]) {
      slots_[id] = std::make_unique<Holder<T>>();
      order_.push_back(id);
    }
    return static_cast<Holder<T>*>(slots_[id].get())->value;
  }

  template <typename T>
  bool Has() const {
    const size_t id = IdOf<T>();
    return id < slots_.size() && slots_[id] != nullptr;
  }

 private:
  struct Base {
    virtual ~Base() = default;
  };
  template <typename T>
  struct Holder : Base {
    T value{};
  };

  static size_t NextId();
  [[noreturn]] static void MissingStore();
  template <typename T>
  static size_t IdOf() {
    static const size_t id = NextId();
    return id;
  }

  static inline Statics* current_ = nullptr;
  std::vector<std::unique_ptr<Base>> slots_;
  std::vector<size_t> order_;
};

}  // namespace Engine
