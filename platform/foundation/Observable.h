// Subscriptions and observed properties.
//
// A Subscription keeps a registration (a notification observer, a property subscriber) alive
// until it is destroyed or cancelled. An Observable is a property whose every set notifies the
// subscribers with the new value, also when the value did not change (observers of a flag or a
// counter react to each write). Notification runs on the setter's thread, in subscription order,
// outside any lock, so a subscriber may read the property, set it, subscribe or cancel; one that
// is cancelled meanwhile gets nothing more.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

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

namespace detail {

// Registered items in registration order. Delivery works on a snapshot, so the list may change
// while items run; an item removed after the snapshot was taken is skipped (isRemoved()).
template <class Item>
class SubscriberList {
 public:
  struct Entry {
    std::uint64_t id = 0;
    Item item;
    std::atomic<bool> removed{false};
  };
  using EntryPtr = std::shared_ptr<const Entry>;

  // The subscription holds the list weakly: it may outlive it.
  static Subscription add(const std::shared_ptr<SubscriberList>& list, Item item) {
    auto entry = std::make_shared<Entry>();
    entry->item = std::move(item);
    std::lock_guard lock(list->mutex_);
    entry->id = list->nextId_++;
    list->entries_.push_back(entry);
    return Subscription([weak = std::weak_ptr<SubscriberList>(list), id = entry->id] {
      if (auto l = weak.lock()) l->remove(id);
    });
  }

  template <class Predicate>
  std::vector<EntryPtr> snapshot(Predicate matches) const {
    std::vector<EntryPtr> out;
    std::lock_guard lock(mutex_);
    for (const auto& e : entries_) {
      if (matches(e->item)) out.push_back(e);
    }
    return out;
  }

  template <class Predicate>
  std::size_t count(Predicate matches) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(), [&](const auto& e) { return matches(e->item); }));
  }

 private:
  void remove(std::uint64_t id) {
    std::shared_ptr<Entry> gone;  // released after the lock, with whatever the item captured
    std::lock_guard lock(mutex_);
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [id](const auto& e) { return e->id == id; });
    if (it == entries_.end()) return;
    (*it)->removed = true;
    gone = std::move(*it);
    entries_.erase(it);
  }

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Entry>> entries_;
  std::uint64_t nextId_ = 1;
};

}  // namespace detail

template <class T>
class Observable {
 public:
  using Observer = std::function<void(const T&)>;

  Observable() = default;
  explicit Observable(T initial) : value_(std::move(initial)) {}
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

  T get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

  void set(T value) {
    {
      std::lock_guard lock(mutex_);
      value_ = value;
    }
    for (const auto& e : subscribers_->snapshot([](const Observer&) { return true; })) {
      if (!e->removed) e->item(value);
    }
  }

  [[nodiscard]] Subscription subscribe(Observer observer) {
    if (!observer) return Subscription();
    return Subscribers::add(subscribers_, std::move(observer));
  }

  std::size_t subscriberCount() const {
    return subscribers_->count([](const Observer&) { return true; });
  }

 private:
  using Subscribers = detail::SubscriberList<Observer>;

  mutable std::mutex mutex_;
  T value_{};
  std::shared_ptr<Subscribers> subscribers_ = std::make_shared<Subscribers>();
};

}  // namespace platform
