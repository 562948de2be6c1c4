// Named notifications, delivered synchronously on the posting thread.
//
// An observer is registered by name, optionally for one sender only, and stays registered while
// the Subscription returned for it lives. Delivery follows registration order. During a post an
// observer may remove itself or others (a removed observer gets nothing more, also not the rest
// of that post), add observers (they see only later posts) and post again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace platform {

// Keeps a registration alive; the registration ends when this is destroyed or cancel() is called.
// Move-only. Safe to outlive what it was registered with.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { cancel(); }

  void cancel() {
    if (auto c = std::exchange(cancel_, nullptr)) c();
  }
  bool isActive() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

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
