// The process-wide instance of one service: a stand-in made on first use unless a test or the
// demo installed another. Private to this folder.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace platform::detail {

template <class Interface, class StandIn>
class ServiceSlot {
 public:
  Interface& get() {
    std::lock_guard lock(mutex_);
    if (!instance_) instance_ = std::make_shared<StandIn>();
    return *instance_;
  }
  // Installs `replacement` (empty: a fresh stand-in on next use); returns the previous one.
  std::shared_ptr<Interface> set(std::shared_ptr<Interface> replacement) {
    std::lock_guard lock(mutex_);
    std::swap(instance_, replacement);
    return replacement;
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<Interface> instance_;
};

}  // namespace platform::detail
