// Named notifications, delivered synchronously on the posting thread.
//
// An observer is registered by name, optionally for one sender only, and stays registered while
// the Subscription returned for it lives. Delivery follows registration order. During a post an
// observer may remove itself or others (a removed observer gets nothing more, also not the rest
// of that post), add observers (they see only later posts) and post again.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Observable.h"

namespace platform {

struct Notification {
  std::string name;
  // The sender, or the thing the notification is about; compared by identity for the sender
  // filter. Delivery is synchronous, so a pointer to something the poster holds stays valid
  // while observers run; an observer that keeps the value must copy it.
  const void* object = nullptr;
  nlohmann::json userInfo;  // null when the poster gave none
};

using NotificationBlock = std::function<void(const Notification&)>;

class NotificationCenter {
 public:
  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  static NotificationCenter& defaultCenter();

  // `sender` null: notifications of that name from anyone; otherwise only those whose object is
  // `sender`. Thread-safe.
  [[nodiscard]] Subscription addObserver(std::string name, const void* sender,
                                         NotificationBlock block);
  void post(const std::string& name, const void* object = nullptr,
            nlohmann::json userInfo = nullptr);
  void post(const Notification& notification);

  std::size_t observerCount(const std::string& name) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform
