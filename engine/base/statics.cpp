#include "engine/base/statics.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace Engine {

size_t Statics::NextId() {
  static std::atomic<size_t> next{0};
  return next.fetch_add(1);
}

void Statics::MissingStore() {
  std::fputs("static state used outside an Application\n", stderr);
  std::abort();
}

Statics::~Statics() {
  // Later slots may refer to earlier ones: tear down in reverse creation order.
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) slots_[*it].reset();
  if (current_ == this) current_ = nullptr;
}

}  // namespace Engine
