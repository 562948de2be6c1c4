// The one home of the app's process-wide objects: the request engines by role, the user and
// settings managers, the stores, location, the version service, the progress overlay's state and
// every other `sharedInstance`. The shell owns the context for the life of the process; a test
// installs a fresh one for each case (ScopedAppContext) so nothing one case made is seen by the
// next, and no singleton is ever reset by hand.
//
// Adding a singleton to the context (one step, in the class's own .cpp):
//
//   Foo& Foo::sharedInstance() { return AppContext::current().shared<Foo>(); }
//
// The first call in a context makes the object with Foo's default constructor (a private one needs
// `friend class AppContext;`), or with a factory for one that takes arguments:
// `shared<Foo>([] { return std::make_unique<Foo>(x); })`. Every later call in the same context returns the same object, which lives until the context
// ends. State that is not an object of its own (a flag, a counter) goes into a small struct kept
// the same way. Objects made later are destroyed first, so a singleton may use the ones it asked
// for while being made.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace app {

class AppContext {
 public:
  AppContext();
  ~AppContext();
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  // The installed context; when none is installed, one the process makes on first use.
  static AppContext& current();
  // Makes `context` the current one (null: the process's own again) and returns the previous one.
  static AppContext* install(AppContext* context);

  template <typename T>
  T& shared() {
    return shared<T>([] { return std::unique_ptr<T>(new T()); });
  }

  template <typename T, typename Make>
  T& shared(Make make) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (auto found = slots_.find(std::type_index(typeid(T))); found != slots_.end()) {
      return *static_cast<T*>(found->second.get());
    }
    // Made under the lock (recursive: the constructor may ask for other singletons), so two
    // threads asking at once still get one object.
    std::shared_ptr<T> made(make());
    T& object = *made;
    slots_.emplace(std::type_index(typeid(T)), made);
    order_.push_back(std::move(made));
    return object;
  }

  // True once `T` has been made in this context.
  template <typename T>
  bool has() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return slots_.count(std::type_index(typeid(T))) != 0;
  }

 private:
  friend class ScopedAppContext;
  // Destroys every object, newest first.
  void clear();

  mutable std::recursive_mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> slots_;
  std::vector<std::shared_ptr<void>> order_;  // in the order made; destroyed backwards
};

}  // namespace app
