// An observed property: every set notifies the subscribers with the new value, also when the
// value did not change (observers of a flag or a counter react to each write). Notification runs
// on the setter's thread, in subscription order, outside the lock, so a subscriber may read the
// property, set it, subscribe or cancel.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/foundation/NotificationCenter.h"

namespace platform {

template <class T>
class Observable {
 public:
  using Observer = std::function<void(const T&)>;

  Observable() : state_(std::make_shared<State>()) {}
  explicit Observable(T initial) : state_(std::make_shared<State>()) {
    state_->value = std::move(initial);
  }
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

  T get() const {
    std::lock_guard lock(state_->mutex);
    return state_->value;
  }

  void set(T value) {
    std::vector<std::shared_ptr<Entry>> targets;
    {
      std::lock_guard lock(state_->mutex);
      state_->value = value;
      targets = state_->entries;
    }
    for (const auto& e : targets) {
      if (!e->removed) e->observer(value);
    }
  }

  [[nodiscard]] Subscription subscribe(Observer observer) {
    if (!observer) return Subscription();
    auto entry = std::make_shared<Entry>();
    entry->observer = std::move(observer);
    std::lock_guard lock(state_->mutex);
    entry->id = state_->nextId++;
    state_->entries.push_back(entry);
    return Subscription([weak = std::weak_ptr<State>(state_), id = entry->id] {
      if (auto state = weak.lock()) state->remove(id);
    });
  }

  std::size_t subscriberCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->entries.size();
  }

 private:
  struct Entry {
    std::uint64_t id = 0;
    Observer observer;
    std::atomic<bool> removed{false};
  };
  struct State {
    mutable std::mutex mutex;
    T value{};
    std::vector<std::shared_ptr<Entry>> entries;
    std::uint64_t nextId = 1;

    void remove(std::uint64_t id) {
      std::shared_ptr<Entry> gone;
      std::lock_guard lock(mutex);
      auto it = std::find_if(entries.begin(), entries.end(),
                             [id](const auto& e) { return e->id == id; });
      if (it == entries.end()) return;
      (*it)->removed = true;
      gone = std::move(*it);
      entries.erase(it);
    }
  };

  std::shared_ptr<State> state_;
};

}  // namespace platform
