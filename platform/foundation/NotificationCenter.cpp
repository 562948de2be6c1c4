/*
 * Keeps observers in one shared subscriber list and delivers a notification to those whose name
 * and sender filter match. post collects the matching entries under the list's lock and calls
 * their blocks after releasing it, which lets a block subscribe, cancel or post again.
 * Subscriptions refer to the list weakly, so they may outlive the center.
 */
#include "platform/foundation/NotificationCenter.h"

namespace platform {

struct NotificationCenter::State {
  struct Observer {
    std::string name;
    const void* sender = nullptr;
    NotificationBlock block;
  };
  std::shared_ptr<detail::SubscriberList<Observer>> observers =
      std::make_shared<detail::SubscriberList<Observer>>();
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
  return detail::SubscriberList<State::Observer>::add(
      state_->observers, State::Observer{std::move(name), sender, std::move(block)});
}

void NotificationCenter::post(const std::string& name, const void* object,
                              nlohmann::json userInfo) {
  post(Notification{name, object, std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
  // The predicate runs under the list's lock and must not call back into the list.
  auto targets = state_->observers->snapshot([&](const State::Observer& o) {
    return o.name == notification.name && (o.sender == nullptr || o.sender == notification.object);
  });
  for (const auto& e : targets) {
    // Read just before the call, since an earlier block may have cancelled this one.
    if (!e->removed) e->item.block(notification);
  }
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
  return state_->observers->count([&](const State::Observer& o) { return o.name == name; });
}

}  // namespace platform
