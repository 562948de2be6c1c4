#include "core/util/AppContext.h"

#include <atomic>


namespace app {

namespace {

std::atomic<AppContext*>& installed() {
  static std::atomic<AppContext*> context{nullptr};
  return context;
}

AppContext& processContext() {
  // Never destroyed: objects of other static lifetimes may still ask for it while the process ends.
  static AppContext* context = new AppContext();
  return *context;
}

}  // namespace

AppContext::AppContext() = default;

AppContext::~AppContext() { clear(); }

void AppContext::clear() {
  // Newest first: a singleton may hold on to the ones it used while being made. Each is released
  // outside the lock, as its destructor may still ask this context for another.
  while (true) {
    std::shared_ptr<void> last;
    {
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      if (order_.empty()) break;
      last = std::move(order_.back());
      order_.pop_back();
      for (auto it = slots_.begin(); it != slots_.end(); ++it) {
        if (it->second == last) {
          slots_.erase(it);
          break;
        }
      }
    }
    last.reset();
  }
}

AppContext& AppContext::current() {
  if (auto* context = installed().load()) return *context;
  return processContext();
}

AppContext* AppContext::install(AppContext* context) { return installed().exchange(context); }

}  // namespace app
