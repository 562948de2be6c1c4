#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct Observer {
  std::uint64_t id = 0;
  std::string name;
  const void* sender = nullptr;
  NotificationBlock block;
  std::atomic<bool> removed{false};
};

}  // namespace

struct NotificationCenter::State {
  mutable std::mutex mutex;
  std::vector<std::shared_ptr<Observer>> observers;  // registration order
  std::uint64_t nextId = 1;

  void remove(std::uint64_t id) {
    std::shared_ptr<Observer> gone;
    {
      std::lock_guard lock(mutex);
      auto it = std::find_if(observers.begin(), observers.end(),
                             [id](const auto& o) { return o->id == id; });
      if (it == observers.end()) return;
      (*it)->removed = true;
      gone = std::move(*it);
      observers.erase(it);
    }
    // `gone` (and what its block captured) is released here, outside the lock.
  }
};

NotificationCenter::NotificationCenter() : state_(std::make_shared<State>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

Subscription NotificationCenter::addObserver(std::string name, const void* sender,
                                             NotificationBlock block) {
  if (!block) return Subscription();
  auto observer = std::make_shared<Observer>();
  observer->name = std::move(name);
  observer->sender = sender;
  observer->block = std::move(block);
  std::uint64_t id = 0;
  {
    std::lock_guard lock(state_->mutex);
    id = state_->nextId++;
    observer->id = id;
    state_->observers.push_back(std::move(observer));
  }
  return Subscription([weak = std::weak_ptr<State>(state_), id] {
    if (auto state = weak.lock()) state->remove(id);
  });
}

void NotificationCenter::post(const std::string& name, const void* object,
                              nlohmann::json userInfo) {
  post(Notification{name, object, std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
  std::vector<std::shared_ptr<Observer>> targets;
  {
    std::lock_guard lock(state_->mutex);
    for (const auto& o : state_->observers) {
      if (o->name == notification.name &&
          (o->sender == nullptr || o->sender == notification.object)) {
        targets.push_back(o);
      }
    }
  }
  for (const auto& o : targets) {
    if (!o->removed) o->block(notification);
  }
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
  std::lock_guard lock(state_->mutex);
  return static_cast<std::size_t>(std::count_if(state_->observers.begin(), state_->observers.end(),
                                                [&](const auto& o) { return o->name == name; }));
}

}  // namespace platform
